#pragma once

#include "tests/ui/main/layouts/layouts_fixture.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/main/content_widget.h"
#include "tests/support/ui_services.h"

#include <memory>

namespace layouts_fixture {

// A lite content widget shown on its own.
class LiteLayout : public LayoutsTest
{
protected:
    void SetUp() override
    {
        LayoutsTest::SetUp();
        content = std::make_unique<ui::main::ContentWidget>(ui::main::ContentLayout::lite, core(), test_support::uiServices());
        content->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(content.get()));
        settle();
    }

    void TearDown() override
    {
        content.reset();
        LayoutsTest::TearDown();
    }

    std::unique_ptr<ui::main::ContentWidget> content;
};

// The video panel holds only the record, snapshot and streaming buttons: the lite layout makes it unless all three
// are hidden; without it the bottom row holds the bar alone, and a theme switch skips the missing panel.
inline void expectVideoPanel(ui::main::ContentWidget& content, bool wanted)
{
    EXPECT_EQ(content.videoPanel() != nullptr, wanted) << qgetenv("VZ_TEST_HIDDEN_FEATURES").constData();
    EXPECT_TRUE(content.bottomBar()->isVisible());
    EXPECT_EQ(content.bottomBar()->x(), 0);
    EXPECT_GE(content.minimumSizeHint().width(), content.topBar()->minimumSizeHint().width());
    ui::Application* const application = ui::app();
    ASSERT_NE(application, nullptr);
    application->themeManager()->load(QStringLiteral(":/themes/standard-day.json"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(content.isVisible());
}

} // namespace layouts_fixture
