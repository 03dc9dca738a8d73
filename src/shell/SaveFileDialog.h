// The seam through which commands ask for a file name to save under (tests
// answer it without a modal dialog).
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace Zel {

// Asks for a file name to save under: parent, caption, start folder and
// filter text. Empty when cancelled.
using SaveFileDialog =
    std::function<QString(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)>;

// The toolkit's own save dialog.
QString runSaveFileDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);

} // namespace Zel
