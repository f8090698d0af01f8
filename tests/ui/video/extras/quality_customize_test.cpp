// "Customize..." of the quality menu in the whole program: it brings the main window's Settings tab up at the video
// settings, whose ticked sizes the menu then offers, and one chosen from it becomes the output's size.

#include "tests/support/program_start.h"
#include "tests/support/test_main.h"
#include "tests/ui/application_assembly/assembly_fixture.h"
#include "ui/controls/check_box.h"
#include "ui/controls/flat_button.h"
#include "ui/main/left_panel.h"
#include "ui/main/main_window.h"
#include "ui/main/settings_widget.h"
#include "ui/settings/view/video_view.h"
#include "ui/settings/view_id.h"
#include "ui/video/quality_button.h"

#include "core/core/core.h"
#include "core/facade/settings.h"
#include "ui/application.h"

#include <QCursor>
#include <QMenu>
#include <QTest>

VZ_TEST_MAIN(extras_whole_program)
{
    return test_support::runAsTheProgramStarts(argc, argv);
}

namespace quality_customize_test {

class QualityCustomize : public assembly_test::AssemblyTest
{
};

// Two rounds on one button: the first takes "Customize..." and follows it to the settings tab, the
// second opens the menu again after the ticks there have changed.
TEST_F(QualityCustomize, OpensTheVideoSettingsWhoseTickedSizesTheMenuOffersNext)
{
    build();
    ASSERT_NE(application->window(), nullptr);
    auto* const panel = application->window()->windowWidget()->findChild<ui::main::LeftPanel*>();
    ASSERT_NE(panel, nullptr) << "the regular layout has the left panel";
    // Starting from another tab means that only the menu choice can bring Settings up later.
    panel->selectTab(ui::main::TabId::Scenes);
    QTest::qWait(400);
    ASSERT_NE(panel->selectedTabId(), ui::main::TabId::Settings);

    // The button stands alone as a window but is given the application's own settings, so ticks
    // made in the settings tab can reach its menu.
    ui::video::QualityButton button(&application->core()->settings(), ui::app());
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    bool chosen = false;
    // Armed before the signal is emitted, so the steps run whether the emit blocks in a popup's
    // event loop or returns at once. A failed ASSERT leaves only this lambda; `chosen` then stays
    // false and the test stops at its check below.
    QTimer::singleShot(100, [&] {
        for (int i = 0; i < 100 && !QApplication::activePopupWidget(); ++i)
            QTest::qWait(20);
        auto* const top = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(top, nullptr);
        QTest::qWaitForWindowExposed(top);
        // The first Down activates FPS, the second Resolution; the assertion after them catches a
        // changed order.
        QTest::keyClick(top, Qt::Key_Down);
        QTest::keyClick(top, Qt::Key_Down);
        ASSERT_TRUE(top->activeAction() && top->activeAction()->text() == QStringLiteral("Resolution"));
        QTest::keyClick(top, Qt::Key_Right);
        // Gives the submenu time to become the active popup; if it did not open, the active popup
        // would still be `top`.
        QTest::qWait(200);
        auto* const inner = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(inner && inner != top);
        // The last entry, one step up from the first.
        QTest::keyClick(inner, Qt::Key_Up);
        ASSERT_TRUE(inner->activeAction() && inner->activeAction()->text() == QStringLiteral("Customize..."));
        QTest::keyClick(inner, Qt::Key_Return);
        chosen = true;
    });
    emit button.showContextContent();
    for (int i = 0; i < 200 && !chosen; ++i)
        QTest::qWait(10);
    ASSERT_TRUE(chosen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->selectedTabId() == ui::main::TabId::Settings; }, 5000));
    // The request is expected as soon as the tab is up, while the view actually shown may follow
    // later and gets up to five seconds.
    EXPECT_EQ(panel->settingsWidget()->requestedView(), ui::settings::ViewId::video);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return panel->settingsWidget()->currentView() == ui::settings::ViewId::video; }, 5000));
    auto* const video = panel->settingsWidget()->findChild<ui::settings::view::Video*>();
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return video->isVisible(); }, 5000));

    // The sizes ticked there are the ones the menu offers next, and one chosen there is the output's.
    auto clickOn = [video](QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        // Scrolled into sight first, as a user scrolls to it.
        video->showWidgetToUser(widget);
        // The scrolling has to be over before the position is taken, or the centre mapped below
        // would be out of date.
        QTest::qWait(500);
        QCursor::setPos(widget->mapToGlobal(widget->rect().center()));
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
        QApplication::processEvents();
    };
    // Clearing first makes the offered list independent of the sizes ticked before. The list
    // expected below still holds 720p beside 1200p, although just one box is clicked after the
    // clearing.
    clickOn(video->findChild<ui::controls::FlatButton*>(QStringLiteral("clearAll")));
    clickOn(video->findChild<ui::controls::CheckBox*>(QStringLiteral("resolution_13")));
    QStringList offered;
    QString chosenText;
    bool listed = false;
    QTimer::singleShot(100, [&] {
        for (int i = 0; i < 100 && !QApplication::activePopupWidget(); ++i)
            QTest::qWait(20);
        auto* const top = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(top, nullptr);
        QTest::qWaitForWindowExposed(top);
        QTest::keyClick(top, Qt::Key_Down);
        QTest::keyClick(top, Qt::Key_Down);
        QTest::keyClick(top, Qt::Key_Right);
        QTest::qWait(200);
        auto* const inner = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(inner && inner != top);
        // The texts are copied while the menu is open, so the comparison after it has closed
        // touches none of its actions.
        for (QAction* const action : inner->actions())
            offered << action->text();
        // With 720p active on entering the submenu, one Down reaches 1200p. The limit of five ends
        // the search when the entry is absent; `chosenText` then shows what was taken instead.
        for (int step = 0; step < 5 && !(inner->activeAction() && inner->activeAction()->text() == "1200p"); ++step)
            QTest::keyClick(inner, Qt::Key_Down);
        chosenText = inner->activeAction() ? inner->activeAction()->text() : QString();
        QTest::keyClick(inner, Qt::Key_Return);
        listed = true;
    });
    emit button.showContextContent();
    for (int i = 0; i < 200 && !listed; ++i)
        QTest::qWait(10);
    ASSERT_TRUE(listed);
    EXPECT_EQ(offered, (QStringList{"720p", "1200p", "Customize..."}));
    EXPECT_EQ(chosenText, QStringLiteral("1200p"));
    // The setting may change after the menu has closed, hence the wait; a failure prints the
    // resolution's numeric value.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return application->core()->settings().resolution() == core::video::resolution::Type::P1200; }, 5000))
        << int(application->core()->settings().resolution());
}

} // namespace quality_customize_test
