/*
 * Checks ColorTable, which answers a State (an id with a visual state) with a colour, and State's
 * own defaults, equality and debug text. The expectations rest on one lookup chain: the colour set
 * for the exact state, then the normal colour of the same id, then the table's default, which is
 * the normal colour of id 0. The later tests change, copy and move tables and judge the outcome
 * through the same lookups.
 */
#include "tests/support/test_main.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"

#include <QColor>
#include <QDebug>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using ui::common::ColorTable;
using ui::common::State;
using ui::common::VisualState;

// A sample, not every combination: the four visual states of id 0, plus one state each of ids 1
// and 5, which the tables looping over it never set.
State const allVisualStatesOf[] = {
    State(0, VisualState::normal),   State(0, VisualState::hover), State(0, VisualState::pressed),
    State(0, VisualState::disabled), State(1, VisualState::hover), State(5, VisualState::disabled),
};

QString debugText(State const& state)
{
    QString text;
    // The temporary QDebug writes into text and is gone at the end of this statement, so the
    // string is complete before it is returned. QDebug may leave a trailing space, which is why
    // the closing bracket is checked on trimmed text.
    QDebug(&text) << state;
    return text;
}

TEST(VisualStates, DefaultsEqualityAndDebugText)
{
    State const plain;
    EXPECT_EQ(plain.id(), 0);
    EXPECT_EQ(plain.visualState(), VisualState::normal);
    EXPECT_EQ(plain, State(0, VisualState::normal));
    EXPECT_NE(State(1, VisualState::normal), State(0, VisualState::normal));
    EXPECT_NE(State(1, VisualState::normal), State(1, VisualState::hover));

    QString const pressed = debugText(State(2, VisualState::pressed));
    EXPECT_TRUE(pressed.startsWith("State(")) << pressed.toStdString();
    EXPECT_TRUE(pressed.contains("2")) << pressed.toStdString();
    EXPECT_TRUE(pressed.contains("pressed")) << pressed.toStdString();
    EXPECT_TRUE(pressed.trimmed().endsWith(")")) << pressed.toStdString();
    EXPECT_TRUE(debugText(State(0, VisualState::disabled)).contains("disabled"));

    // 7 is no enumerator, so neither a state's name nor the bare number may be printed. The id is
    // 4 so that a "7" in the text could come only from the visual state.
    QString const unknown = debugText(State(4, static_cast<VisualState>(7)));
    EXPECT_TRUE(unknown.startsWith("State(")) << unknown.toStdString();
    for (char const* name : {"normal", "hover", "pressed", "disabled", "7"})
        EXPECT_FALSE(unknown.contains(name)) << unknown.toStdString();
}

TEST(ColorTableLookup, EmptyAndResetTablesAnswerEveryState)
{
    ColorTable table;
    // A table built without colours has no default to fall back on and answers with an invalid
    // QColor. After reset the answer is valid but fully transparent, so callers can tell the two
    // conditions apart.
    for (State const& state : allVisualStatesOf)
        EXPECT_FALSE(table.color(state).isValid()) << debugText(state).toStdString();

    table.setStateColors(3, Qt::red);
    table.reset();
    for (State const& state : allVisualStatesOf) {
        QColor const color = table.color(state);
        EXPECT_TRUE(color.isValid());
        EXPECT_EQ(color.rgba(), qRgba(0, 0, 0, 0)) << debugText(state).toStdString();
    }
    // reset removed id 3's colours too.
    EXPECT_EQ(table.normal(3).rgba(), qRgba(0, 0, 0, 0));
}

TEST(ColorTableLookup, FallsBackToTheIdsNormalThenToTheDefault)
{
    // The four arguments are id 0's normal, hover, pressed and disabled colours, in that order;
    // the first doubles as the default for the whole table.
    ColorTable table(QColor("#101010"), QColor("#202020"), QColor("#303030"), QColor("#404040"));
    table.setColor(State(1, VisualState::normal), QColor("#111111"));
    table.setColor(State(2, VisualState::pressed), QColor("#222222"));
    table.setStateColors(4, QColor("#444444"));

    struct Case
    {
        State state;
        char const* expected;
    };
    Case const cases[] = {
        {State(0, VisualState::normal), "#101010"},
        {State(0, VisualState::hover), "#202020"},
        {State(0, VisualState::pressed), "#303030"},
        {State(0, VisualState::disabled), "#404040"},
        // Only normal known for id 1: it serves every visual state.
        {State(1, VisualState::hover), "#111111"},
        {State(1, VisualState::disabled), "#111111"},
        // Id 2 has a pressed colour but no normal one: the others fall to the table's default.
        {State(2, VisualState::pressed), "#222222"},
        {State(2, VisualState::hover), "#101010"},
        {State(4, VisualState::hover), "#444444"},
        {State(4, VisualState::disabled), "#444444"},
        // An unknown id: the default, not id 0's hover colour.
        {State(9, VisualState::hover), "#101010"},
        {State(-1, VisualState::normal), "#101010"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(table.color(c.state), QColor(c.expected)) << debugText(c.state).toStdString();

    // The named lookups take the same fallbacks as color(): disabled(1) has no entry of its own
    // and gives id 1's normal colour, #111111.
    EXPECT_EQ(table.normal(4), QColor("#444444"));
    EXPECT_EQ(table.hover(0), QColor("#202020"));
    EXPECT_EQ(table.pressed(2), QColor("#222222"));
    EXPECT_EQ(table.disabled(1), QColor("#111111"));
}

TEST(ColorTableLookup, OneColourForIdOneAnswersOnlyIdOne)
{
    ColorTable table{QColor(Qt::darkGray)};
    // Writes the four visual states of id 1 at once. Id 2 stays unknown, so its pressed state gets
    // the dark grey default.
    table.setStateColors(1, QColor(Qt::cyan));
    EXPECT_EQ(table.color(State(1, VisualState::hover)), QColor(Qt::cyan));
    EXPECT_EQ(table.color(State(2, VisualState::pressed)), QColor(Qt::darkGray));
}

TEST(ColorTableChanges, SetColorReplacesInPlace)
{
    ColorTable table{QColor(Qt::black)};
    table.setColor(State(1, VisualState::hover), Qt::red);
    table.setColor(State(1, VisualState::hover), Qt::blue);
    // Lookups take the first matching entry: an appended duplicate would still answer red.
    EXPECT_EQ(table.hover(1), QColor(Qt::blue));
    // Entry 0 can be overwritten like any other, and stays the default.
    table.setColor(State(), Qt::white);
    EXPECT_EQ(table.color(State(7, VisualState::pressed)), QColor(Qt::white));

    // Setting all four states also replaces the blue hover entry made above; a leftover one would
    // win, being the exact match.
    table.setStateColors(1, Qt::green);
    EXPECT_EQ(table.hover(1), QColor(Qt::green));
    EXPECT_EQ(table.normal(1), QColor(Qt::green));
}

TEST(ColorTableChanges, CopiesAreIndependentOnceChanged)
{
    ColorTable original{QColor(Qt::black)};
    original.setColor(State(1, VisualState::normal), Qt::red);

    ColorTable copy(original);
    // One change overwrites a copied entry and the next adds a new one; neither may reach the
    // original, whose id 2 still falls back to black.
    copy.setColor(State(1, VisualState::normal), Qt::blue);
    copy.setColor(State(2, VisualState::normal), Qt::green);
    EXPECT_EQ(original.normal(1), QColor(Qt::red));
    EXPECT_EQ(original.normal(2), QColor(Qt::black));
    EXPECT_EQ(copy.normal(1), QColor(Qt::blue));

    ColorTable assigned;
    assigned = original;
    // Emptying the source after the assignment shows that assigned holds colours of its own.
    original.reset();
    EXPECT_EQ(assigned.normal(1), QColor(Qt::red));
    EXPECT_EQ(original.normal(1).rgba(), qRgba(0, 0, 0, 0));

    // A moved-from table may be assigned to again.
    ColorTable moved(std::move(assigned));
    EXPECT_EQ(moved.normal(1), QColor(Qt::red));
    // Copied back while moved still has its contents; only the later std::move(moved) gives them
    // away, which is why moved gets a new table before it is asked again.
    assigned = moved;
    EXPECT_EQ(assigned.normal(1), QColor(Qt::red));
    ColorTable target;
    target = std::move(moved);
    EXPECT_EQ(target.normal(1), QColor(Qt::red));
    moved = ColorTable(QColor(Qt::yellow));
    EXPECT_EQ(moved.hover(3), QColor(Qt::yellow));
}

TEST(ColorTableChanges, StateColoursFromAnotherTableTakeItsFallbacks)
{
    ColorTable other{QColor(Qt::black)};
    other.setColor(State(2, VisualState::normal), Qt::red);
    other.setColor(State(2, VisualState::pressed), Qt::blue);

    ColorTable table{QColor(Qt::white)};
    // The arguments are the id to write, the table to read and the id to read there. Fallbacks are
    // resolved in the source: it has no hover for id 2, so hover(5) becomes its normal red and not
    // this table's white default.
    table.setStateColorsFromTable(5, other, 2);
    EXPECT_EQ(table.normal(5), QColor(Qt::red));
    EXPECT_EQ(table.hover(5), QColor(Qt::red));
    EXPECT_EQ(table.pressed(5), QColor(Qt::blue));
    EXPECT_EQ(table.disabled(5), QColor(Qt::red));

    // An id the other table lacks: its default colour for all four.
    table.setStateColorsFromTable(6, other, 9);
    EXPECT_EQ(table.pressed(6), QColor(Qt::black));

    // From itself: the four colours are read before any is written.
    table.setColor(State(7, VisualState::normal), Qt::green);
    table.setColor(State(7, VisualState::hover), Qt::magenta);
    // Id 7 starts with a green normal and a magenta hover, and both must give way to what id 5
    // holds: red for hover, blue for pressed.
    table.setStateColorsFromTable(7, table, 5);
    EXPECT_EQ(table.hover(7), QColor(Qt::red));
    EXPECT_EQ(table.pressed(7), QColor(Qt::blue));
}

} // namespace
