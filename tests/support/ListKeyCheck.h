// Which typed keys a list of the panels keeps from its tree: a letter or a
// digit the list does not keep moves the tree's current row to the row that
// starts with it (the tree's search by first letter); one it keeps moves
// nothing. The keys a list keeps are the lists' rows of the key table, and
// no other key.
#pragma once

#include "CommandKeys.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace zeltest {

// Types every letter and digit into a fresh tree of type Tree (so that no
// earlier key takes part in the search) whose rows are "#" (current) and
// one row per letter and digit; expects the current row to stay exactly
// for the keys the table gives the lists.
template <typename Tree>
void expectTheTreeKeepsOnlyTheTablesListKeys()
{
    QString characters;
    for (char c = 'A'; c <= 'Z'; ++c)
        characters += QLatin1Char(c);
    for (char c = '0'; c <= '9'; ++c)
        characters += QLatin1Char(c);
    bool someKept = false;
    for (const QChar c : characters) {
        const int key = c.unicode();   // Qt::Key_A..Key_Z and Key_0..Key_9 are the characters' codes
        SCOPED_TRACE(QString(c).toStdString());
        auto tree = std::make_unique<Tree>();
        auto* start = new QTreeWidgetItem(tree.get(), QStringList{QStringLiteral("#")});
        QTreeWidgetItem* target = nullptr;
        for (const QChar other : characters) {
            auto* item = new QTreeWidgetItem(tree.get(), QStringList{QString(other) + QStringLiteral(" row")});
            if (other == c)
                target = item;
        }
        tree->setCurrentItem(start);
        QTest::keyClick(tree.get(), static_cast<Qt::Key>(key));
        const bool kept = Zel::listKeyFor(key) != nullptr;
        someKept = someKept || kept;
        EXPECT_EQ(tree->currentItem(), kept ? start : target)
            << (kept ? "a key of the lists' rows reached the tree's search"
                     : "a key the table does not give the lists did not reach the tree's search");
    }
    EXPECT_TRUE(someKept) << "the table gives the lists no letter: the check shows nothing";
}

} // namespace zeltest
