#pragma once

// The tabs the bar builds under the build's hidden features. Each test entry names its hidden features in
// VZ_TEST_HIDDEN_FEATURES (the start writes them before the engine reads them); the row of the table with the same
// features says what the bar must show.

#include "tests/ui/video/top_bar/top_bar_fixture.h"

#include <QByteArray>

namespace top_bar_fixture {

struct TabOrderCase
{
    char const* hidden;
    std::vector<int> order;  // tool ids left to right
    std::vector<int> absent; // tool ids without a tab
};

inline std::vector<TabOrderCase> const& tabOrderCases()
{
    static std::vector<TabOrderCase> const cases{
        {"", {1, 2, 3, 5, 4, 7, 8, 9}, {6}},
        {"hide-effect-panel,hide-clock-panel,hide-lower-third-panel", {1, 2, 3, 4, 9}, {5, 6, 7, 8}},
        {"hide-effect-panel", {1, 2, 3, 4, 7, 8, 9}, {5, 6}},
        // The colour adjustment belongs to the popup tools, not to a tab.
        {"hide-color-adjustment", {1, 2, 3, 5, 4, 7, 8, 9}, {6}},
    };
    return cases;
}

class TabOrderTest : public TopBarTest
{
protected:
    void expectTheEntrysOrder()
    {
        QByteArray const hidden = qgetenv("VZ_TEST_HIDDEN_FEATURES");
        auto const row = std::find_if(tabOrderCases().begin(), tabOrderCases().end(),
                                      [&](TabOrderCase const& c) { return hidden == c.hidden; });
        ASSERT_NE(row, tabOrderCases().end()) << "no row for " << hidden.constData();
        SCOPED_TRACE(hidden.constData());

        // Right after construction the cursor is selected and nothing was activated for it.
        EXPECT_EQ(bar->activatedToolButton(), ui::video::ToolBarButtonCursor);
        EXPECT_EQ(previewBox()->objects().size(), 0u);

        QVector<TabButton*> const buttons = tabs->tabButtons();
        ASSERT_EQ(buttons.size(), static_cast<int>(row->order.size()));
        for (int i = 1; i < buttons.size(); ++i)
            EXPECT_LT(buttons[i - 1]->x(), buttons[i]->x()) << "tab " << i;

        int const cursorIndex =
            static_cast<int>(std::find(row->order.begin(), row->order.end(), 2) - row->order.begin());
        for (int i = 0; i < static_cast<int>(row->order.size()); ++i) {
            int const tool = row->order[i];
            SCOPED_TRACE(tool);
            bar->activateToolButton(ui::video::ToolBarButtonCursor);
            bar->activateToolButton(static_cast<ToolBarButtonId>(tool));
            if (tool == ui::video::ToolBarButtonMainMenu) {
                // The main-menu tab stands for the open menu only and hands the selection back.
                EXPECT_EQ(tabs->selectedTab(), cursorIndex);
                EXPECT_EQ(bar->activatedToolButton(), ui::video::ToolBarButtonCursor);
            } else {
                EXPECT_EQ(tabs->selectedTab(), i);
                EXPECT_EQ(bar->activatedToolButton(), tool);
            }
            settle();
        }
        for (int const tool : row->absent) {
            SCOPED_TRACE(tool);
            bar->activateToolButton(ui::video::ToolBarButtonText);
            int const before = tabs->selectedTab();
            bar->activateToolButton(static_cast<ToolBarButtonId>(tool));
            EXPECT_EQ(tabs->selectedTab(), before);
            EXPECT_EQ(bar->activatedToolButton(), ui::video::ToolBarButtonText);
        }
        bar->activateToolButton(ui::video::ToolBarButtonNone);
        EXPECT_EQ(tabs->selectedTab(), -1);
        EXPECT_EQ(bar->activatedToolButton(), ui::video::ToolBarButtonNone);
    }
};

} // namespace top_bar_fixture
