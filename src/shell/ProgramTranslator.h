// The Chinese of the few texts the program keeps in English in its code:
// names other parts of the program compare through the translation
// function (the plan editor's background grids) and the plan picture
// dialog's filter. Compiled in; speakChinese installs it.
#pragma once

#include <QTranslator>

namespace Zel {

class ProgramTranslator : public QTranslator
{
    Q_OBJECT
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
};

} // namespace Zel
