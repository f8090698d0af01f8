// The time panel as a user reaches it in the real main window: a time object of the live scene opened for editing
// puts the panel in the properties column; the pointer, through the X server, switches the clock on and the engine
// draws it; the object taken out of the scene leaves the panel empty, without a crash.

#include "core/facade/objects.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"
#include "tests/ui/main/window/window_fixture.h"
#include "tests/ui/x_keys.h"
#include "ui/controls/check_box.h"
#include "ui/controls/plain_text.h"
#include "ui/tools/clock/time_view.h"
#include "ui/tools/clock/time_widgets.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace window_test {

class TimeInWindow : public WindowTest
{
protected:
    bool eventually(std::function<bool()> const& condition)
    {
        return test_support::eventuallyRunningEvents([&] {
            stepAt(m_now + 100);
            return condition();
        });
    }

    bool click(QWidget* widget)
    {
        QPoint const global = widget->mapToGlobal(widget->rect().center());
        bool const clicked = test_support::runXdotoolRunningEvents(
            {"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"});
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            stepAt(m_now + 100);
        }
        return clicked;
    }

    ui::tools::clock::TimeView* shownPanel() const
    {
        auto* const panel = child<ui::tools::clock::TimeView>();
        return panel && panel->isVisible() && panel->visibleRegion().boundingRect().height() > 0 ? panel : nullptr;
    }
};

TEST_F(TimeInWindow, ATimeObjectOpensThePanelWhichDrivesTheClock)
{
    build();
    showAndSettle();
    core::facade::Objects& objects = engine->facades->objects();
    ASSERT_TRUE(objects.createObject(core::facade::SelectedKind::Time));
    int timeId = 0;
    ASSERT_TRUE(eventually([&] {
        int const scene = objects.selectedScene();
        return scene >= 0 && (timeId = objects.lastObject(scene, core::facade::SelectedKind::Time)) > 0;
    })) << "no time object was made";
    ASSERT_TRUE(objects.editObject(timeId));

    ui::tools::clock::TimeView* panel = nullptr;
    ASSERT_TRUE(eventually([&] { return (panel = shownPanel()) != nullptr; })) << "no time panel in the window";
    auto* const title = panel->findChild<ui::controls::PlainText*>(QStringLiteral("timeTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Time"));

    auto* const onOff = panel->clockPage()->findChild<ui::controls::CheckBox*>(QStringLiteral("timePageSwitch"));
    ASSERT_NE(onOff, nullptr);
    ASSERT_FALSE(objects.isTimeMemberOn(timeId, core::facade::TimeMember::Clock));
    ASSERT_TRUE(click(onOff));
    EXPECT_TRUE(eventually([&] { return objects.isTimeMemberOn(timeId, core::facade::TimeMember::Clock); }));
    EXPECT_TRUE(eventually([&] { return panel->clockPage()->isActive(); }));
    EXPECT_TRUE(objects.isObjectOn(timeId));

    ASSERT_TRUE(objects.removeObject(timeId));
    EXPECT_TRUE(eventually([&] {
        ui::tools::clock::TimeView* const left = child<ui::tools::clock::TimeView>();
        return !left || left->isEmptied() || !left->isVisible();
    })) << "the panel empties or goes";
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        stepAt(m_now + 100);
    }
}

} // namespace window_test
