/*
 * Hands its four arguments unchanged to Qt's modal save dialog and returns the answer.
 */
#include "SaveFileDialog.h"

#include <QFileDialog>

namespace Zel {

QString runSaveFileDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, folder, filter);
}

} // namespace Zel
