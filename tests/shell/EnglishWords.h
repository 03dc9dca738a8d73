// The English a text shows the user: every run of two or more Latin letters.
// A text the program writes in Chinese has none once the names it quotes
// (a path, a file name) are taken out.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace zeltest {

inline QStringList englishWordsIn(const QString& text)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    QStringList words;
    for (auto it = word.globalMatch(text); it.hasNext();)
        words << it.next().captured();
    return words;
}

} // namespace zeltest
