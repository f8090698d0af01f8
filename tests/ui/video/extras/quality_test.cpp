// The quality button on a real engine root: the readout follows the engine, the menu lists the allowed rates and
// the enabled resolutions with their marks, and a choice changes the engine. The full-screen button's face.

#include "libcore/settings/settings.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/settings/video.h"
#include "libcore/video/interfaces/i_core.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/legibility.h"
#include "tests/ui/video/extras/extras_fixture.h"
#include "ui/common/theme/theme.h"
#include "ui/controls/menu/action.h"
#include "ui/controls/plain_text.h"
#include "ui/video/fullscreen_button.h"
#include "ui/video/quality_button.h"
#include "ui/application.h"

#include <QMenu>
#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace quality_test {

using core::video::resolution::Type;
using ui::video::QualityButton;

// Holds one shown quality button per test, with the rate set to 30, and the helpers that open its
// menu and read or choose entries.
class QualityTest : public extras_fixture::ExtrasTest
{
protected:
    void SetUp() override
    {
        ExtrasTest::SetUp();
        // A known rate before the button exists: the readout, the marked entry and the
        // unchanged-rate check all count on 30.
        video()->setFps(30);
        settle(200);
        button = std::make_unique<QualityButton>(&core()->settings(), ui::app());
        button->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(button.get()));
        settle();
    }
    void TearDown() override
    {
        // The button was given a pointer to the core's settings, so it goes before the base
        // fixture takes its own things down.
        button.reset();
        ExtrasTest::TearDown();
    }

    // The engine's own video settings, not the core settings that the button is built on. Tests
    // change and read this side to see that the two stay in step.
    core::settings::Video* video() const { return core()->engine()->settings()->video(); }

    // What the button's label shows: the major text followed by the minor one.
    QString readout() const
    {
        auto const* const label = button->findChild<ui::controls::PlainText*>();
        return label ? label->text() : QString();
    }

    // Runs `check` on the top menu and the two submenus while the quality menu is open.
    bool withMenu(std::function<void(QMenu* top, QMenu* fps, QMenu* resolution)> const& check)
    {
        return whileOpen(
            [&](QWidget* window) {
                auto* const top = qobject_cast<QMenu*>(window);
                ASSERT_NE(top, nullptr);
                QAction* const fps = entry(top, QStringLiteral("FPS"));
                QAction* const resolution = entry(top, QStringLiteral("Resolution"));
                ASSERT_TRUE(fps && fps->menu() && resolution && resolution->menu())
                    << texts(top).join('|').toStdString();
                check(top, fps->menu(), resolution->menu());
            },
            [&] { emit button->showContextContent(); });
    }

    // Takes the entry of the submenu by the keyboard, as a user does: down to the submenu, right into it, down to
    // the entry, Return.
    static void chooseByKeys(QWidget* top, QString const& submenu, QString const& text)
    {
        auto* const menu = qobject_cast<QMenu*>(top);
        ASSERT_NE(menu, nullptr);
        // From no active entry, FPS takes one Down and Resolution two; four presses cover the two
        // entries twice, and the assertion below reports a miss.
        for (int i = 0; i < 4 && !(menu->activeAction() && menu->activeAction()->text() == submenu); ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_TRUE(menu->activeAction() && menu->activeAction()->text() == submenu);
        QTest::keyClick(menu, Qt::Key_Right);
        QTest::qWait(200);
        auto* const inner = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Without this check a submenu that failed to open would go unnoticed, and the keys below
        // would move through the top menu.
        ASSERT_TRUE(inner && inner != menu);
        // The text is compared before each press, so one round more than there are entries is
        // needed when none is active at first. Among the seven rates, "60" is then reached by the
        // seventh Down and recognised in the eighth round.
        for (int i = 0; i < inner->actions().size() + 1; ++i) {
            if (inner->activeAction() && inner->activeAction()->text() == text)
                break;
            QTest::keyClick(inner, Qt::Key_Down);
        }
        ASSERT_TRUE(inner->activeAction() && inner->activeAction()->text() == text);
        QTest::keyClick(inner, Qt::Key_Return);
    }

    // The mark is told by the entry's icon, not by a checked state. An action of another class, or
    // null, counts as unmarked.
    static bool marked(QAction const* action)
    {
        auto const* const entry = qobject_cast<ui::controls::menu::Action const*>(action);
        return entry && entry->iconPath() == QStringLiteral("menu_check");
    }
    // Gives all marked texts in menu order, so a comparison with a one-entry list also fails on a
    // second mark.
    static QStringList markedEntries(QMenu const* menu)
    {
        QStringList result;
        for (QAction const* const action : menu->actions()) {
            if (marked(action))
                result << action->text();
        }
        return result;
    }

    std::unique_ptr<QualityButton> button;
};

TEST_F(QualityTest, ReadsTheResolutionAndTheRateAndTellsBothInItsTooltip)
{
    // Taken from the engine, so the test does not depend on which resolution it starts with.
    QString const name = core::video::resolution::name(root->video()->resolutionType());
    EXPECT_EQ(readout(), name + QStringLiteral(" \u2022 30"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Resolution & FPS"));
    EXPECT_GE(button->minimumWidth(), 66);
    EXPECT_GE(button->minimumHeight(), 46);
    EXPECT_GE(button->minimumWidth(), button->sizeHint().width());
}

TEST_F(QualityTest, TheMenuListsRatesAndEnabledResolutionsWithTheirMarks)
{
    // A resolution switched off is not offered, also when it is the present one: then no resolution is marked.
    video()->setResolutionEnabled(Type::P480, true);
    // The order matters: the resolution is enabled, made the present one and settled, and only
    // then switched off while still in use.
    root->video()->setResolutionType(Type::P480);
    settle(200);
    video()->setResolutionEnabled(Type::P480, false);
    ASSERT_FALSE(video()->isResolutionEnabled(Type::P480));
    // Built in the order of types(), so the comparison below checks the menu's order as well as
    // its content.
    QStringList expectedResolutions;
    for (Type const type : core::video::resolution::types()) {
        if (video()->isResolutionEnabled(type))
            expectedResolutions << core::video::resolution::name(type);
    }
    bool const opened = withMenu([&](QMenu* top, QMenu* fps, QMenu* resolution) {
        EXPECT_EQ(texts(top), (QStringList{QStringLiteral("FPS"), QStringLiteral("Resolution")}));
        EXPECT_EQ(texts(fps), (QStringList{"5", "10", "15", "20", "25", "30", "60"}));
        EXPECT_EQ(markedEntries(fps), QStringList{QStringLiteral("30")});
        QStringList const shown = texts(resolution);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.last(), QStringLiteral("Customize...")) << "always the last entry";
        // Drops the closing "Customize..." entry, leaving the resolutions alone.
        EXPECT_EQ(shown.mid(0, shown.size() - 1), expectedResolutions);
        EXPECT_FALSE(shown.contains(core::video::resolution::name(Type::P480)));
        EXPECT_TRUE(markedEntries(resolution).isEmpty());
    });
    EXPECT_TRUE(opened);
}

TEST_F(QualityTest, ChoosingARateChangesTheReadoutOnceTheEngineReportsIt)
{
    QSignalSpy hidden(button.get(), &QualityButton::contextContentHidden);
    // Both spies exist before the choice, so a signal sent while the menu is still open is counted
    // too.
    QSignalSpy reported(root->video(), &core::video::ICore::fpsUpdated);
    bool const opened = withMenu([&](QMenu* top, QMenu*, QMenu*) {
        chooseByKeys(top, QStringLiteral("FPS"), QStringLiteral("60"));
        // Read right after Return, with no wait between; the readout is compared only after
        // fpsUpdated has come.
        EXPECT_EQ(video()->fps(), 60) << "the setting changes at once";
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu closed with the choice";
    EXPECT_GE(hidden.count(), 1) << "the button leaves its opened look";
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return reported.count() > 0; }));
    EXPECT_TRUE(readout().endsWith(QStringLiteral(" \u2022 60"))) << readout().toStdString();
}

TEST_F(QualityTest, ChoosingAResolutionChangesTheEngineAndTheMarkedOneSetsItAgain)
{
    video()->setResolutionEnabled(Type::P360, true);
    settle(100);
    bool opened = withMenu([&](QMenu*, QMenu*, QMenu* resolution) {
        QAction* const choice = entry(resolution, core::video::resolution::name(Type::P360));
        ASSERT_NE(choice, nullptr);
        // Triggered directly, without keys: the effect of the choice is tested here, not the way
        // to it.
        choice->trigger();
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(root->video()->resolutionType(), Type::P360);
    // The engine has the new type at once, whereas the label may need events to run before it
    // follows.
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return readout().startsWith(core::video::resolution::name(Type::P360)); }));

    // The marked entry again: the same value is set again, nothing else changes.
    opened = withMenu([&](QMenu*, QMenu*, QMenu* resolution) {
        // The menu opened anew must mark the resolution just chosen, and no other.
        EXPECT_EQ(markedEntries(resolution), QStringList{core::video::resolution::name(Type::P360)});
        entry(resolution, core::video::resolution::name(Type::P360))->trigger();
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(root->video()->resolutionType(), Type::P360);
}

TEST_F(QualityTest, EntriesThatNoLongerHoldAreIgnored)
{
    Type const before = root->video()->resolutionType();
    // Enabled before the menu opens, since otherwise there would be no entry to take.
    video()->setResolutionEnabled(Type::P360, true);
    bool const opened = withMenu([&](QMenu*, QMenu* fps, QMenu* resolution) {
        // Switched off while the menu is open: taking it changes nothing.
        QAction* const choice = entry(resolution, core::video::resolution::name(Type::P360));
        ASSERT_NE(choice, nullptr);
        video()->setResolutionEnabled(Type::P360, false);
        choice->trigger();
        // A rate entry whose data is not an allowed rate.
        QAction* const rate = entry(fps, QStringLiteral("5"));
        ASSERT_NE(rate, nullptr);
        // Two bad values on the same entry: 7 is a number but not among the listed rates, and the
        // text holds no number at all. The rate must stay at the 30 from SetUp.
        rate->setData(7);
        rate->trigger();
        rate->setData(QStringLiteral("not a number"));
        rate->trigger();
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(root->video()->resolutionType(), before);
    EXPECT_EQ(video()->fps(), 30);
}

TEST_F(QualityTest, TheFullScreenButtonIsASquareWithItsTooltipAndFollowsTheTheme)
{
    ui::video::FullscreenButton fullscreen(ui::app());
    fullscreen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fullscreen));
    EXPECT_EQ(fullscreen.size(), QSize(46, 46));
    EXPECT_EQ(fullscreen.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(tooltipOf(&fullscreen), QStringLiteral("Fullscreen"));
    // The click reaches the application, which opens nothing yet.
    test_support::pointerClick(&fullscreen);
    // With the cursor elsewhere, a hover look cannot get into the pictures compared below.
    test_support::moveCursorAway();
    settle(50);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // A theme switch recolours both buttons at once: the middle background differs between the two themes.
    QImage pictures[2];
    QImage qualityPictures[2];
    int i = 0;
    for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
        test_support::useTheme(*application, theme);
        // Leaves time for the new theme to be painted before the pictures are taken.
        settle(400);
        pictures[i] = test_support::widgetPicture(fullscreen);
        qualityPictures[i] = test_support::widgetPicture(*button);
        ++i;
    }
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(qualityPictures[0], qualityPictures[1]);
}

} // namespace quality_test
