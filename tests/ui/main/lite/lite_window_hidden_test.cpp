#include "tests/support/test_main.h"
#include "tests/ui/main/window/window_fixture.h"
#include "ui/main/content_widget.h"
#include "ui/main/main_widget.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(lite_hidden_buttons);

namespace window_test {

class LiteWindowOutputButtonsHidden : public WindowTest
{
};

// With recording, snapshots and streaming all hidden the lite window has no video panel: its bottom row holds the
// bar alone, at the left, and the window still keeps the top bar's tools across.
TEST_F(LiteWindowOutputButtonsHidden, HasNoVideoPanel)
{
    build();
    auto* const content = dynamic_cast<ui::main::ContentWidget*>(window->widget()->content());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->contentLayout(), ui::main::ContentLayout::lite);
    showAndSettle();
    EXPECT_EQ(content->videoPanel(), nullptr) << qgetenv("VZ_TEST_HIDDEN_FEATURES").constData();
    EXPECT_TRUE(content->bottomBar()->isVisible());
    EXPECT_EQ(content->bottomBar()->x(), 0);
    EXPECT_EQ(widget().minimumSizeHint().width(), content->topBar()->minimumSizeHint().width());
}

} // namespace window_test
