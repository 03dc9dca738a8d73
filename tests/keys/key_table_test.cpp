// The one table of keys: every row is the row its key finds where the row
// acts, so no key is answered twice in one place and none is shadowed by
// another row, and a key held down is recorded as the key the camera modes
// read.
#include "CommandKeys.h"

#include <gtest/gtest.h>

#include <QKeySequence>

#include <map>
#include <string>
#include <tuple>

namespace {

std::string describe(const Zel::KeyRow& row)
{
    return QKeySequence(row.key | static_cast<int>(row.modifiers)).toString().toStdString() + " (moment "
        + std::to_string(static_cast<int>(row.moment)) + ", action " + std::to_string(static_cast<int>(row.does))
        + ")";
}

// The modifier sets a key may come with.
const Qt::KeyboardModifiers kModifierSets[] = {
    Qt::NoModifier,
    Qt::ShiftModifier,
    Qt::ControlModifier,
    Qt::AltModifier,
    Qt::ControlModifier | Qt::ShiftModifier,
    Qt::AltModifier | Qt::ShiftModifier,
    Qt::MetaModifier,
};

// Where and when a row is looked up by its key: two rows with the same place
// answer the same key twice (as B once did, in the view's own keys and among
// the commands). A row held down has none: the camera modes and the mouse ask
// for the key of an action, and one key may serve two (Alt tumbles with the
// middle button and clones with a drag). The lists, the plan editor, the
// recent skins, the product panel and the property browser's tree find a key
// whatever the modifiers, at the row's moment.
enum class Place { Window, ViewGoingDown, ViewLetGo, Lists, PlanEditor, RecentSkins, ProductPanel, PropertyTree, None };

std::tuple<Place, int, int> placeOf(const Zel::KeyRow& row)
{
    using Zel::KeyMoment;
    using Zel::KeyScope;
    const int modifiers = static_cast<int>(row.modifiers & ~Qt::KeypadModifier);
    const int shift = static_cast<int>(row.modifiers & Qt::ShiftModifier);
    switch (row.scope) {
    case KeyScope::Window:
        // A command's key and modifiers find one row whenever it acts; the
        // view also runs a bare key's command as the key is let go.
        return {row.moment == KeyMoment::BareRelease ? Place::ViewLetGo : Place::Window, row.key,
                row.moment == KeyMoment::BareRelease ? shift : modifiers};
    case KeyScope::View:
        if (row.moment == KeyMoment::Press)
            return {Place::ViewGoingDown, row.key, shift};
        if (row.moment == KeyMoment::BareRelease)
            return {Place::ViewLetGo, row.key, shift};
        return {Place::None, row.key, 0};
    case KeyScope::Lists: return {Place::Lists, row.key, 0};
    case KeyScope::PlanEditor: return {Place::PlanEditor, row.key, 0};
    case KeyScope::RecentSkins: return {Place::RecentSkins, row.key, 0};
    case KeyScope::ProductPanel: return {Place::ProductPanel, row.key, 0};
    case KeyScope::PropertyTree: return {Place::PropertyTree, row.key, 0};
    }
    return {Place::None, row.key, 0};
}

} // namespace

TEST(KeyTable, NoKeyIsInTwoRowsOfOnePlace)
{
    std::map<std::tuple<Place, int, int>, const Zel::KeyRow*> seen;
    for (const Zel::KeyRow& row : Zel::keyTable()) {
        const auto place = placeOf(row);
        if (std::get<0>(place) == Place::None)
            continue;
        const auto [at, fresh] = seen.emplace(place, &row);
        EXPECT_TRUE(fresh) << describe(row) << " answers the key of " << describe(*at->second) << " again";
    }
}

TEST(KeyTable, EveryRowIsTheRowItsKeyFinds)
{
    using Zel::KeyMoment;
    using Zel::KeyScope;
    for (const Zel::KeyRow& row : Zel::keyTable()) {
        SCOPED_TRACE(describe(row));
        const bool withShift = (row.modifiers & Qt::ShiftModifier) != 0;
        switch (row.scope) {
        case KeyScope::Window:
            EXPECT_EQ(Zel::commandKeyFor(row.key, row.modifiers), &row);
            if (row.moment == KeyMoment::BareRelease)
                EXPECT_EQ(Zel::viewKeyFor(row.key, Qt::NoModifier, row.moment, false), &row);
            if (row.moment == KeyMoment::ControlRelease)
                EXPECT_EQ(Zel::controlReleaseKeyFor(row.key), &row);
            break;
        case KeyScope::View: {
            if (row.moment == KeyMoment::Held) {
                // The view records a held key as the key the modes read.
                EXPECT_EQ(Zel::walkKeyFor(row.key), Zel::keyOf(row.does));
                break;
            }
            bool reached = false;
            for (Qt::KeyboardModifiers modifiers : kModifierSets) {
                // Going down, a command row of the key with these modifiers comes first.
                if (row.moment == KeyMoment::Press && Zel::commandKeyFor(row.key, modifiers))
                    continue;
                reached = true;
                EXPECT_EQ(Zel::viewKeyFor(row.key, modifiers, row.moment, withShift), &row)
                    << QKeySequence(static_cast<int>(modifiers)).toString().toStdString();
                break;
            }
            EXPECT_TRUE(reached) << "no modifiers reach the row";
            break;
        }
        case KeyScope::Lists:
            EXPECT_EQ(Zel::listKeyFor(row.key), &row);
            EXPECT_EQ(Zel::keyFor(row.scope, row.key, row.moment), &row);
            break;
        case KeyScope::PlanEditor:
        case KeyScope::RecentSkins:
        case KeyScope::ProductPanel:
        case KeyScope::PropertyTree:
            EXPECT_EQ(Zel::keyFor(row.scope, row.key, row.moment), &row);
            // The 3D view never answers a key of another widget's rows.
            for (Qt::KeyboardModifiers modifiers : kModifierSets)
                for (KeyMoment moment : {KeyMoment::Press, KeyMoment::BareRelease}) {
                    const Zel::KeyRow* inView = Zel::viewKeyFor(row.key, modifiers, moment, true);
                    EXPECT_TRUE(!inView || inView->scope == KeyScope::Window || inView->scope == KeyScope::View);
                }
            break;
        }
    }
}
