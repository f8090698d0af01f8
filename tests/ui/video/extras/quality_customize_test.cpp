// "Customize..." of the quality menu in the whole program: it brings the main window's Settings tab up at the video
// settings.

#include "tests/support/program_start.h"
#include "tests/support/test_main.h"
#include "tests/ui/application_assembly/assembly_fixture.h"
#include "ui/main/left_panel.h"
#include "ui/main/main_window.h"
#include "ui/main/settings_widget.h"
#include "ui/settings/view_id.h"
#include "ui/video/quality_button.h"

#include "core/core/core.h"
#include "ui/application.h"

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

TEST_F(QualityCustomize, OpensTheVideoSettingsOfTheMainWindow)
{
    build();
    ASSERT_NE(application->window(), nullptr);
    auto* const panel = application->window()->windowWidget()->findChild<ui::main::LeftPanel*>();
    ASSERT_NE(panel, nullptr) << "the regular layout has the left panel";
    panel->selectTab(ui::main::TabId::Scenes);
    QTest::qWait(400);
    ASSERT_NE(panel->selectedTabId(), ui::main::TabId::Settings);

    ui::video::QualityButton button(&application->core()->settings(), ui::app());
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    bool chosen = false;
    QTimer::singleShot(100, [&] {
        for (int i = 0; i < 100 && !QApplication::activePopupWidget(); ++i)
            QTest::qWait(20);
        auto* const top = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(top, nullptr);
        QTest::qWaitForWindowExposed(top);
        QTest::keyClick(top, Qt::Key_Down);
        QTest::keyClick(top, Qt::Key_Down);
        ASSERT_TRUE(top->activeAction() && top->activeAction()->text() == QStringLiteral("Resolution"));
        QTest::keyClick(top, Qt::Key_Right);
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
    // The Video view is not in the stack yet, which shows the selector meanwhile; the request is what is routed.
    EXPECT_EQ(panel->settingsWidget()->requestedView(), ui::settings::ViewId::video);
}

} // namespace quality_customize_test
