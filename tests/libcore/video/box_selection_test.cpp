/*
 * Drives one BoxSelection through a fixed sequence of setter calls and checks, after each call,
 * which signals came, in which order, and what state is left. The signals are turned into text
 * lines in a list, and a table holds the lines and the state expected for each call. A step starts
 * from the state the step before it left, so moving or dropping a row changes what the later rows
 * must expect.
 */
#include "libcore/video/box_selection.h"

#include "tests/support/test_main.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <utility>

VZ_USE_TEST_MAIN(core_application);

namespace {

using core::video::BoxSelection;

// Both signals of a selection as lines, in the order they came.
void recordSignals(BoxSelection& selection, QStringList& lines)
{
    QObject::connect(&selection, &BoxSelection::selectedBoxIdChanged,
                     [&lines](int id) { lines << QStringLiteral("selectedBoxIdChanged %1").arg(id); });
    QObject::connect(&selection, &BoxSelection::liveSelectionChanged,
                     [&lines] { lines << QStringLiteral("liveSelectionChanged"); });
}

TEST(BoxSelection, AChosenBoxAndTheLiveBoxAreNeverBothSelected)
{
    BoxSelection selection;
    EXPECT_TRUE(selection.isLiveSelected());
    EXPECT_EQ(selection.selectedBoxId(), -1);
    QStringList lines;
    recordSignals(selection, lines);

    // Choosing a box while live is selected first reports the loss of live and then the id.
    // Repeating id 5 reports the id again, while repeating setLiveSelected(1) reports nothing.
    struct Step
    {
        char const* call;
        int boxId; // for setSelectedBoxId; otherwise the flag of setLiveSelected as 0 or 1
        QStringList emitted;
        int selectedAfter;
        bool liveAfter;
    } const steps[] = {
        {"setSelectedBoxId", 5, {"liveSelectionChanged", "selectedBoxIdChanged 5"}, 5, false},
        {"setSelectedBoxId", 5, {"selectedBoxIdChanged 5"}, 5, false},
        {"setSelectedBoxId", -1, {"selectedBoxIdChanged -1"}, -1, false},
        {"setSelectedBoxId", 7, {"selectedBoxIdChanged 7"}, 7, false},
        {"setLiveSelected", 1, {"selectedBoxIdChanged -1", "liveSelectionChanged"}, -1, true},
        {"setLiveSelected", 1, {}, -1, true},
        {"setSelectedBoxId", -1, {"selectedBoxIdChanged -1"}, -1, true},
        {"setLiveSelected", 0, {"liveSelectionChanged"}, -1, false},
        {"setLiveSelected", 0, {}, -1, false},
    };
    int number = 0;
    for (auto const& step : steps) {
        SCOPED_TRACE(++number);
        if (QByteArray(step.call) == "setSelectedBoxId")
            selection.setSelectedBoxId(step.boxId);
        else
            selection.setLiveSelected(step.boxId != 0);
        // The exchange empties the list while handing over its old content, so a step is not
        // compared with signals of earlier steps.
        EXPECT_EQ(std::exchange(lines, {}), step.emitted);
        EXPECT_EQ(selection.selectedBoxId(), step.selectedAfter);
        EXPECT_EQ(selection.isLiveSelected(), step.liveAfter);
    }
}

} // namespace
