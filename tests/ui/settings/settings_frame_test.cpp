/*
 * Drives the frame around a settings view and checks what a user would see of it: a tab button's
 * fill, the header's optional buttons and request panels, and a view's content, bottom panel and
 * scrolling. Each test builds its own widgets and shares nothing but the fixture's application,
 * theme and clock. Clicks and hovering go through the pointer helpers, and results are read back
 * as painted pixels, visibility, parents or signal counts. Where an effect comes on a later turn
 * of the event loop, settle() has to run between the act and the check.
 */
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/settings/settings_fixture.h"
#include "ui/common/color_table.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/simple_colored_widget.h"
#include "ui/settings/tab_bar/tab_bar_button.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace settings_frame_test {

using settings_fixture::SettingsWidgets;
using settings_fixture::StandardTheme;
using settings_fixture::TextView;
using ui::settings::TabBar;
using ui::settings::ViewId;
using ui::settings::tab_bar::Header;
using ui::settings::tab_bar::View;

class SettingsFrame : public SettingsWidgets
{
};

// What a tab button paints at its right end, where neither icon nor text reaches: its fill, or nothing.
QColor buttonFill(TabBar::Button& button)
{
    QImage const picture = test_support::paintedAlone(button);
    // Three pixels in from the right edge at half height: in a picture of 300 by 48 that is pixel
    // (297, 24). Width, height and position all count the picture's own pixels, so the point lies
    // inside it at any density.
    return picture.pixelColor(picture.width() - 3, picture.height() / 2);
}

// One button goes through plain, hovered, hovered and selected, hovered again and plain. The
// expected colours are read from theme() at each check, so after a theme change they are the new
// theme's and a fill kept from the old one would not match.
TEST_F(SettingsFrame, TabButtonFillsByHoverAndSelectionAndFollowsTheTheme)
{
    // The day theme is loaded first so that loading the night theme further down is a real change.
    loadTheme(StandardTheme::day);
    QWidget host;
    host.resize(300, 100);
    auto* const button =
        new TabBar::Button(QStringLiteral("settings/tab_general"), QStringLiteral("General"), ViewId::general, &host);
    button->setGeometry(0, 0, 300, 48);
    showTopLevel(&host);
    EXPECT_EQ(button->viewId(), ViewId::general);
    EXPECT_EQ(buttonFill(*button).alpha(), 0);

    test_support::moveCursorTo(button);
    // Hovering arrives through the event loop after the cursor has moved, so the fill is read only
    // once the button itself reports it.
    ASSERT_TRUE(waitFor([&] { return button->isHovered(); }));
    EXPECT_EQ(buttonFill(*button), theme()->controls().hover(0));
    // The pointer is still over the button: the pressed colour here shows that selection outranks
    // hovering.
    button->onSelected(true);
    EXPECT_EQ(buttonFill(*button), theme()->controls().pressed(0));
    loadTheme(StandardTheme::night);
    EXPECT_EQ(buttonFill(*button), theme()->controls().pressed(0));
    button->onSelected(false);
    // Deselected with the pointer still over it, the button falls back to the hover fill, not to
    // none.
    EXPECT_EQ(buttonFill(*button), theme()->controls().hover(0));
    test_support::moveCursorAway();
    ASSERT_TRUE(waitFor([&] { return !button->isHovered(); }));
    EXPECT_EQ(buttonFill(*button).alpha(), 0);
}

TEST_F(SettingsFrame, HeaderButtonsAppearAsTheirTextsSayAndGoAgain)
{
    Header header;
    // The header has to be shown, since isVisible() is false for a child of a hidden parent
    // whatever its own state.
    header.show();
    EXPECT_EQ(header.text(), QStringLiteral("Header"));
    ASSERT_NE(header.backButton(), nullptr);
    EXPECT_TRUE(header.backButton()->isVisible());
    // The back button exists from construction, so this call meets one already there.
    header.addBackButton();
    EXPECT_EQ(header.findChildren<QWidget*>().count(header.backButton()), 1);
    header.showBackButton(false);
    EXPECT_FALSE(header.backButton()->isVisible());
    header.showBackButton(true);
    EXPECT_TRUE(header.backButton()->isVisible());

    EXPECT_EQ(header.helpButton(), nullptr);
    // Removing a button that was never added has to do nothing.
    header.removeHelpButton();
    header.addHelpButton(QString());
    // An empty text still creates the button but leaves it hidden. The QPointer turns null when
    // the widget is destroyed, which tells deletion from hiding.
    QPointer<QWidget> const help = header.helpButton();
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(help->isVisible());
    // A second add with a text reuses the same button and shows it.
    header.addHelpButton(QStringLiteral("What this page does"));
    EXPECT_EQ(header.helpButton(), help.data());
    EXPECT_TRUE(help->isVisible());
    header.removeHelpButton();
    // No settle() comes before this check: the button is destroyed within the remove call, not on
    // a later turn.
    EXPECT_TRUE(help.isNull());
    EXPECT_EQ(header.helpButton(), nullptr);

    header.addInfoButton(QString());
    QPointer<QWidget> const info = header.infoButton();
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->isVisible());
    header.addInfoButton(QStringLiteral("More"));
    EXPECT_TRUE(info->isVisible());
    header.removeInfoButton();
    EXPECT_TRUE(info.isNull());

    // Unlike the help and info buttons, the link button is there from the start; only its text
    // decides whether it shows, and an empty one hides it again.
    EXPECT_FALSE(header.linkButton()->isVisible());
    header.setLink(QStringLiteral("Learn more"));
    EXPECT_TRUE(header.linkButton()->isVisible());
    header.setLink(QString());
    EXPECT_FALSE(header.linkButton()->isVisible());
}

TEST_F(SettingsFrame, HeaderButtonsReportTheirClicks)
{
    Header header;
    header.resize(500, 60);
    header.addHelpButton(QStringLiteral("Help"));
    header.addInfoButton(QStringLiteral("Info"));
    header.setLink(QStringLiteral("Link"));
    // The three texts are set before this, because a button without a text stays hidden and could
    // not take a click.
    showTopLevel(&header);
    struct Case
    {
        QWidget* button;
        void (Header::*signal)();
    };
    for (Case const& c :
         {Case{header.backButton(), &Header::backClicked}, Case{header.helpButton(), &Header::helpButtonClicked},
          Case{header.infoButton(), &Header::infoButtonClicked}, Case{header.linkButton(), &Header::linkClicked}}) {
        // A new spy for each button, so the count of 1 belongs to this click alone.
        QSignalSpy spy(&header, c.signal);
        test_support::pointerClick(c.button);
        EXPECT_EQ(spy.count(), 1) << c.button->metaObject()->className();
    }
}

TEST_F(SettingsFrame, RequestPanelsListTheFeaturesGivenAndHideWithoutAny)
{
    Header header;
    header.show();
    // Both setters have the same signature, so one body checks either panel through a pointer to
    // member.
    for (auto [set, panel] : {std::pair{&Header::setRequestsForReboot, header.rebootPanel()},
                              std::pair{&Header::setRequestsForUAC, header.uacPanel()}}) {
        EXPECT_FALSE(panel->isVisible());
        (header.*set)({QStringLiteral("Virtual camera"), QStringLiteral("Microphone")});
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->featureLines(), (QList<QString>{"- Virtual camera", "- Microphone"}));
        (header.*set)({QStringLiteral("Microphone")});
        // A second call replaces the list instead of adding to it: two lines become one.
        EXPECT_EQ(panel->featureLines(), QList<QString>{"- Microphone"});
        (header.*set)({});
        EXPECT_FALSE(panel->isVisible());
    }
    // Replaced lines are destroyed on a later turn, so counting comes after it. The empty list
    // given last only hid the panel: its "- Microphone" line is still there, which with the
    // message makes 2.
    settle();
    // The lines replaced are gone, not only hidden.
    EXPECT_EQ(
        header.rebootPanel()->findChildren<ui::controls::PlainText*>(QString(), Qt::FindDirectChildrenOnly).size(), 2)
        << "the message and the one line left";
}

TEST_F(SettingsFrame, RequestPanelButtonsDriveTheHeadersRequestSignals)
{
    Header header;
    header.resize(400, 200);
    header.setRequestsForReboot({QStringLiteral("Camera")});
    header.setRequestsForUAC({QStringLiteral("Camera")});
    showTopLevel(&header);
    QSignalSpy rebootYes(&header, &Header::requestForRebootAccepted);
    QSignalSpy rebootNo(&header, &Header::requestForRebootRejected);
    QSignalSpy uacYes(&header, &Header::requestForUACAccepted);
    QSignalSpy uacNo(&header, &Header::requestForUACRejected);
    // The order matters: reboot before UAC as the panels are visited, and accept before reject as
    // findChildren returns each panel's buttons.
    QSignalSpy* const spies[] = {&rebootYes, &rebootNo, &uacYes, &uacNo};
    int expected = 0;
    for (Header::Notification* const panel : {header.rebootPanel(), header.uacPanel()}) {
        auto const buttons = panel->findChildren<ui::controls::FlatButton*>();
        ASSERT_EQ(buttons.size(), 2);
        for (ui::controls::FlatButton* const button : buttons) {
            test_support::pointerClick(button);
            // All four counts are checked after each click, so a signal from the wrong panel shows
            // up too. After click 1 they must be 1, 1, 0, 0; after click 3 they are all 1.
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(spies[i]->count(), i <= expected ? 1 : 0) << "after click " << expected;
            ++expected;
        }
    }
}

TEST_F(SettingsFrame, ContentTakenOutSurvivesAndNoLongerReachesTheView)
{
    View view(true);
    view.resize(400, 300);
    auto* const content = new TextView(QStringLiteral("content"));
    view.setWidget(content);
    showTopLevel(&view);
    EXPECT_EQ(view.widget(), content);
    EXPECT_TRUE(content->isVisible());

    QSignalSpy back(&view, &View::backRequested);
    emit content->backRequested();
    EXPECT_EQ(back.count(), 0) << "queued: it reaches the view on a later turn";
    settle();
    EXPECT_EQ(back.count(), 1);

    // Setting null hands the content back without a parent, so from here on the test owns it and
    // deletes it at the end.
    view.setWidget(nullptr);
    EXPECT_EQ(view.widget(), nullptr);
    EXPECT_EQ(content->parent(), nullptr);
    emit content->backRequested();
    // Delivery is queued, so without this turn the count would stay at 1 even if the connection
    // were still there.
    settle();
    EXPECT_EQ(back.count(), 1);
    delete content;
}

TEST_F(SettingsFrame, BottomPanelTakenOutIsNotDeleted)
{
    View view(false);
    // The QPointer shows whether the view destroyed the panel; a plain pointer could not be asked
    // that after the panel was taken out.
    QPointer<ui::controls::SimpleColoredWidget> const panel = new ui::controls::SimpleColoredWidget;
    view.setBottomWidget(panel);
    EXPECT_EQ(panel->parent(), &view);
    // Gives the panel a height, so that pixel (1, 1) lies inside its picture.
    panel->setMinimumHeight(20);
    view.resize(200, 200);
    showTopLevel(&view);
    // The theme changes after the panel is in the view, so the colour checked below has to follow
    // the change.
    loadTheme(StandardTheme::night);
    EXPECT_EQ(test_support::paintedAlone(*panel).pixelColor(1, 1), theme()->backgroundLight());
    view.setBottomWidget(nullptr);
    // Gives a deferred deletion its chance to run before the check that the panel is still alive.
    settle();
    ASSERT_FALSE(panel.isNull());
    EXPECT_EQ(panel->parent(), nullptr);
    EXPECT_EQ(view.bottomWidget(), nullptr);
    delete panel.data();
}

TEST_F(SettingsFrame, BottomPanelHiddenByItsOwnerStaysHiddenInTheView)
{
    View view(false);
    auto* const panel = new ui::controls::SimpleColoredWidget;
    // An explicit hide() made before the panel has a parent. Qt keeps such a child hidden when its
    // parent is shown, and the view must not undo that by showing it.
    panel->hide();
    view.setBottomWidget(panel);
    showTopLevel(&view);
    EXPECT_FALSE(panel->isVisible());
    panel->show();
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(SettingsFrame, ScrollRequestsMoveOnlyAScrollableView)
{
    for (bool const scrollable : {true, false}) {
        View view(scrollable);
        view.resize(300, 200);
        auto* const content = new TextView(QStringLiteral("tall"));
        auto* const far = new QLabel(QStringLiteral("far below"), content);
        content->layout()->addWidget(far);
        // Ten times the height of the view, so the label lies out of sight and a scrollable view
        // has to move to reach it.
        content->setMinimumHeight(2000);
        view.setWidget(content);
        showTopLevel(&view);
        // Measured in the view's coordinates, where scrolling down makes the label's y smaller;
        // within the content its position would not change.
        QPoint const before = far->mapTo(&view, QPoint());
        content->showWidgetToUser(far);
        settle();
        // Twenty steps of 100 ms move the test's clock on by 2000 ms, with events run after each,
        // so a scroll animation advances without real waiting.
        for (int i = 0; i < 20; ++i) {
            stepAt(m_now + 100);
            QApplication::processEvents();
        }
        QPoint const after = far->mapTo(&view, QPoint());
        if (scrollable)
            EXPECT_LT(after.y(), before.y());
        else
            EXPECT_EQ(after, before);
    }
}

} // namespace settings_frame_test
