// The window header row as the main window shows it: where each button sits under each feature configuration,
// the Overlay Mode button at the right end and the product name centred on the window, the clicks and keys that
// reach the header's signals, and the help menu with its entries, among them the camera extension's while the
// engine's virtual camera reports it not enabled; at 72 DPI, where a design point is a pixel.

#include "core/core/core.h"
#include "core/facade/facades.h"
#include "core/video/driver/system_extension_installer.h"
#include "core/virtual_device/virtual_device_environment.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_raster_options.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/dialogs/video_overlay/overlay.h"
#include "ui/helpers/mac/cocoa_flat_button.h"
#include "ui/helpers/mac/cocoa_svg_view.h"
#include "ui/helpers/mac/cocoa_tooltiped_view.h"
#include "ui/main/info_panel_view.h"
#include "ui/main/info_panel_widget.h"
#include "ui/main/window_header.h"

#include "tests/support/engine_root.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"
#include "tests/ui/language_change.h"
#include "tests/ui/main/header/header_fixture.h"
#include "ui/application.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

// Builds a real header inside a plain window for each feature set, finds its buttons by icon path
// and compares their rectangles in header coordinates. Clicks and keys go in through QTest, and
// signal spies count what comes out. The help menu is examined through a helper that plants a
// timer before opening it, because the opening call returns after the menu has closed. For the
// camera extension, a core is built with an installer that answers from the event loop, so those
// tests run events before opening the menu. Local objects lent to the application object are taken
// back before the test ends.
VZ_USE_TEST_MAIN(header_application);

namespace header_tests {

using ui::helpers::mac::CocoaFlatButton;
using ui::helpers::mac::CocoaSVGView;
using ui::helpers::mac::CocoaTooltipedView;
using ui::main::WindowHeader;

// A main window with the header as its top row; the header asks the given facades, if any, about the engine.
class HeaderWindow
{
public:
    // The switches are positional, and the tests rely on their order: the first gives the lite
    // logo and the product name, the second the help button, and the fifth leaves out the Overlay
    // Mode button. With the third and fourth both false, the logo is a plain picture and the
    // account button is gone; left out, they keep both buttons.
    explicit HeaderWindow(Features::Switches switches, core::facade::Facades* core = nullptr, int width = 800)
    {
        window = std::make_unique<QWidget>();
        // The window is the header's Qt parent and deletes it, so the raw header pointer is valid
        // exactly as long as the window is.
        header = new WindowHeader(core, window.get(), Features::make(switches), ui::app());
        auto* const column = new QVBoxLayout(window.get());
        // Without margins and spacing the header fills the full width from the top edge, so window
        // widths can be compared directly with positions in the row.
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(header);
        column->addStretch();
        window->resize(width, 300);
    }

    // Returns the first flat button with this icon path, or null if there is none. Tests use the
    // null to prove that a feature's button was not built, so a caller that goes on to use the
    // button has to know it is there.
    CocoaFlatButton* button(QString const& icon) const
    {
        for (CocoaFlatButton* const candidate : header->findChildren<CocoaFlatButton*>())
            if (candidate->iconPath() == icon)
                return candidate;
        return nullptr;
    }
    // The same search among the plain pictures. A logo that cannot be clicked is found here and
    // not by button(), which is how the two forms are told apart.
    CocoaSVGView* picture(QString const& icon) const
    {
        for (CocoaSVGView* const candidate : header->findChildren<CocoaSVGView*>())
            if (candidate->iconPath() == icon)
                return candidate;
        return nullptr;
    }
    // Where the widget sits in the header row.
    QRect place(QWidget* widget) const { return QRect(widget->mapTo(header, QPoint(0, 0)), widget->size()); }

    std::unique_ptr<QWidget> window;
    WindowHeader* header;
};

class WindowHeaderTest : public HeaderWidgets
{
protected:
    // Runs while the help menu is open: the menu, its entry texts top to bottom; then closes it.
    void whileHelpMenuIsOpen(WindowHeader* header, std::function<void(QMenu*, QStringList const&)> const& check)
    {
        // Set from inside the timer and read after the menu has closed, so a menu that never
        // opened, or did not block, fails the test instead of silently skipping the check.
        bool ran = false;
        QTimer::singleShot(50, [&] {
            auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr) << "no menu is open";
            ran = true;
            // Child order follows the object tree and not the screen, so the labels are sorted by
            // their vertical position in the menu. Hidden and empty labels are left out, as they
            // are no entries the user can read.
            std::vector<ui::controls::PlainText*> labels;
            for (ui::controls::PlainText* const label : menu->findChildren<ui::controls::PlainText*>())
                if (label->isVisible() && !label->text().isEmpty())
                    labels.push_back(label);
            std::sort(labels.begin(), labels.end(),
                      [menu](auto* a, auto* b) { return a->mapTo(menu, QPoint()).y() < b->mapTo(menu, QPoint()).y(); });
            QStringList texts;
            for (ui::controls::PlainText* const label : labels)
                texts << label->text();
            check(menu, texts);
            menu->close();
        });
        header->showHelpMenu();
        EXPECT_TRUE(ran);
    }
};

TEST_F(WindowHeaderTest, TheStandardRowHasTheLogoTheAccountButtonAndThePanelAndNoHelpButton)
{
    HeaderWindow shown({});
    showTopLevel(shown.window.get());
    // A width of -1 means the header asks for no particular width; just the height of 40 is fixed.
    EXPECT_EQ(shown.header->sizeHint(), QSize(-1, 40));
    EXPECT_EQ(shown.header->minimumSizeHint(), QSize(-1, 40));
    EXPECT_EQ(shown.header->height(), 40);

    CocoaFlatButton* const logo = shown.button(QStringLiteral("header_logo_regular"));
    CocoaFlatButton* const account = shown.button(QStringLiteral("header_account"));
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(shown.button(QStringLiteral("common_help")), nullptr);
    EXPECT_EQ(shown.picture(QStringLiteral("vezmora_text_regular")), nullptr);
    // The row adds up from the left: the logo takes 0 to 44, the account button 44 to 84, the
    // alert balloon 84 to 124, and the info strip starts at 124. A change to one width moves
    // everything to its right.
    EXPECT_EQ(shown.place(logo), QRect(0, 0, 44, 40));
    EXPECT_EQ(shown.place(account), QRect(44, 0, 40, 40));
    ui::main::InfoPanelView* const panel = shown.header->getInfoPanelView();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(shown.place(panel->getAlertBalloonWidget()), QRect(84, 0, 40, 38));
    EXPECT_EQ(shown.place(panel->getInfoPanelWidget()).topLeft(), QPoint(124, 0));
    EXPECT_FALSE(panel->getInfoPanelWidget()->isVisible()) << "the strip starts hidden";

    // Every icon of the header renders at twice its size first.
    EXPECT_EQ(ui::main::headerButtonSVGRasterOptions().scaleX, 2.0);
    EXPECT_EQ(ui::main::headerButtonSVGRasterOptions().scaleY, 2.0);
    for (CocoaFlatButton* const button : shown.header->findChildren<CocoaFlatButton*>())
        EXPECT_EQ(button->svgRasterOptions(), ui::main::headerButtonSVGRasterOptions())
            << button->iconPath().toStdString();

    // Without a help button there is no help menu to show.
    shown.header->showHelpMenu();
    // The header is asked directly here, without the helper, because the helper would report the
    // missing menu as a failure.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(WindowHeaderTest, TheHelpButtonComesRightOfTheLogoAndPushesTheOthersOn)
{
    HeaderWindow shown({false, true});
    showTopLevel(shown.window.get());
    CocoaFlatButton* const help = shown.button(QStringLiteral("common_help"));
    ASSERT_NE(help, nullptr);
    // The help button takes the 40 pixels after the logo, so the account button moves from 44 to
    // 84 and the alert balloon from 84 to 124.
    EXPECT_EQ(shown.place(help), QRect(44, 0, 40, 40));
    EXPECT_EQ(shown.place(shown.button(QStringLiteral("header_account"))), QRect(84, 0, 40, 40));
    EXPECT_EQ(shown.place(shown.header->getInfoPanelView()->getAlertBalloonWidget()).x(), 124);

    HeaderWindow bare({false, false, false, false});
    showTopLevel(bare.window.get());
    // A logo that opens nothing is a picture; without account button the panel follows the logo.
    EXPECT_EQ(bare.button(QStringLiteral("header_logo_regular")), nullptr);
    ASSERT_NE(bare.picture(QStringLiteral("header_logo_regular")), nullptr);
    EXPECT_EQ(bare.place(bare.picture(QStringLiteral("header_logo_regular"))), QRect(0, 0, 44, 40));
    EXPECT_EQ(bare.button(QStringLiteral("header_account")), nullptr);
    EXPECT_EQ(bare.place(bare.header->getInfoPanelView()->getAlertBalloonWidget()).x(), 44);
}

TEST_F(WindowHeaderTest, OverlayModeKeepsToTheRightEndDisabledAndTheProductNameToTheMiddle)
{
    HeaderWindow shown({true});
    showTopLevel(shown.window.get());
    CocoaFlatButton* const overlay = shown.button(QStringLiteral(":images/window/collapse"));
    ASSERT_NE(overlay, nullptr);
    // The tooltip belongs to a wrapper view around the button, so the wrapper is what gets placed
    // in the row and measured below.
    auto* const wrapper = qobject_cast<CocoaTooltipedView*>(overlay->parentWidget());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->tooltipMessage(), QStringLiteral("Overlay Mode"));
    EXPECT_EQ(overlay->recommendedSize(), QSize(24, 24)) << "the icon is compiled in";
    EXPECT_EQ(wrapper->size(), overlay->size());
    CocoaSVGView* const name = shown.picture(QStringLiteral("vezmora_text_lite"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(shown.button(QStringLiteral("header_logo_lite")), nullptr);

    // Wider and then narrower than the start, so both directions of resizing are laid out anew.
    // QRect::right() is x + width - 1, hence 799 for a window of 800. A name 100 wide would start
    // at 400 - 50 = 350 there; the lower bound of 0 covers a name wider than the window.
    for (int const width : {800, 1200, 640}) {
        shown.window->resize(width, 300);
        QApplication::processEvents();
        EXPECT_EQ(shown.place(wrapper).right(), width - 1) << width;
        EXPECT_EQ(shown.place(name).x(), std::max(0, width / 2 - name->width() / 2)) << width;
        EXPECT_EQ(shown.place(name).height(), 40);
    }
    // Narrower than the name, it keeps to the left end.
    shown.window->setMinimumWidth(0);
    // With the window 20 narrower than the name, centring would give an x of -10, which has to be
    // held at 0.
    shown.window->resize(name->width() - 20, 300);
    QApplication::processEvents();
    EXPECT_EQ(shown.place(name).x(), 0);

    // Built without the application's Overlay Mode, the button can be seen and not used.
    QSignalSpy collapsed(shown.header, &WindowHeader::collapseButtonClicked);
    EXPECT_FALSE(overlay->isEnabled());
    QTest::mouseClick(overlay, Qt::LeftButton);
    EXPECT_EQ(collapsed.count(), 0);

    // With it, the button asks for the compact mode.
    ui::dialogs::video_overlay::Overlay overlayMode(nullptr, ui::Services{});
    // The application object keeps a bare pointer to this local overlay, so it is registered
    // before the second header is built and unregistered before the overlay is destroyed.
    ui::app()->setVideoOverlay(&overlayMode);
    HeaderWindow usable({true});
    showTopLevel(usable.window.get());
    CocoaFlatButton* const collapse = usable.button(QStringLiteral(":images/window/collapse"));
    ASSERT_NE(collapse, nullptr);
    EXPECT_TRUE(collapse->isEnabled());
    QSignalSpy asked(usable.header, &WindowHeader::collapseButtonClicked);
    QTest::mouseClick(collapse, Qt::LeftButton);
    EXPECT_EQ(asked.count(), 1);
    ui::app()->setVideoOverlay(nullptr);

    // The fifth switch removes the button altogether, which differs from the disabled button above
    // that is still in the row.
    HeaderWindow hidden({false, false, true, true, true});
    EXPECT_EQ(hidden.button(QStringLiteral(":images/window/collapse")), nullptr);
}

// The unusable Overlay Mode button takes no keyboard focus, neither by Tab nor when asked; once usable, Tab reaches
// it last, after the alert button, as it sits at the right end of the row.
TEST_F(WindowHeaderTest, OverlayModeTakesTheFocusOnlyWhenUsableAndLastInTheRow)
{
    HeaderWindow shown({true});
    showTopLevel(shown.window.get());
    // Qt reports a focus widget just for the active window, so without this the walk would have
    // nothing to send its keys to.
    shown.window->activateWindow();
    CocoaFlatButton* const logo = shown.button(QStringLiteral("header_logo_lite"));
    CocoaFlatButton* const account = shown.button(QStringLiteral("header_account"));
    CocoaFlatButton* const alert = shown.header->getInfoPanelView()->getInfoPanelButton();
    CocoaFlatButton* const overlay = shown.button(QStringLiteral(":images/window/collapse"));
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(account, nullptr);
    ASSERT_NE(overlay, nullptr);

    // Starts at the logo and presses Tab four times, giving five entries. Each key goes to
    // whichever widget has the focus at that moment, so the walk follows the real focus chain.
    auto walk = [&] {
        logo->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        std::vector<QWidget*> visited{QApplication::focusWidget()};
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.push_back(QApplication::focusWidget());
        }
        return visited;
    };

    ASSERT_FALSE(overlay->isEnabled());
    std::vector<QWidget*> const disabled = walk();
    // Three stops are compared in order; for the remaining two it matters merely that the overlay
    // button is not among them.
    EXPECT_EQ(std::vector<QWidget*>(disabled.begin(), disabled.begin() + 3),
              (std::vector<QWidget*>{logo, account, alert}));
    EXPECT_EQ(std::count(disabled.begin(), disabled.end(), overlay), 0);
    overlay->setFocus(Qt::OtherFocusReason);
    EXPECT_NE(QApplication::focusWidget(), overlay);
    EXPECT_EQ(overlay->focusPolicy(), Qt::NoFocus);

    overlay->setEnabled(true);
    // Four stops and a wrap: the fourth Tab leaves the overlay button and lands on the logo again,
    // so the window has no other Tab stop. Enabling the button must therefore also give back the
    // focus policy that was NoFocus while it was disabled.
    EXPECT_EQ(walk(), (std::vector<QWidget*>{logo, account, alert, overlay, logo}));

    overlay->setEnabled(false);
    EXPECT_EQ(QApplication::focusWidget() == overlay, false);
    // The second walk shows that disabling again takes the button back out of the chain, and not
    // just that it starts outside it.
    std::vector<QWidget*> const again = walk();
    EXPECT_EQ(std::count(again.begin(), again.end(), overlay), 0);
}

TEST_F(WindowHeaderTest, TheAccountButtonAndTheAlertButtonAnswerTheirClicksAndTheirKeys)
{
    HeaderWindow shown({false, true});
    showTopLevel(shown.window.get());
    CocoaFlatButton* const logo = shown.button(QStringLiteral("header_logo_regular"));
    CocoaFlatButton* const help = shown.button(QStringLiteral("common_help"));
    CocoaFlatButton* const account = shown.button(QStringLiteral("header_account"));
    CocoaFlatButton* const alert = shown.header->getInfoPanelView()->getInfoPanelButton();
    QSignalSpy accountClicks(shown.header, &WindowHeader::accountButtonClicked);
    QSignalSpy alertClicks(shown.header->getInfoPanelView(), &ui::main::IInfoPanelView::clicked);

    QTest::mouseClick(account, Qt::LeftButton, Qt::NoModifier, account->rect().center());
    EXPECT_EQ(accountClicks.count(), 1);
    // A press that is let go outside the button is no click.
    QTest::mousePress(account, Qt::LeftButton, Qt::NoModifier, account->rect().center());
    // The point lies 5 pixels left of the button's edge, so the release ends the press without a
    // click and the count stays at 1.
    QTest::mouseRelease(account, Qt::LeftButton, Qt::NoModifier, QPoint(-5, 5));
    EXPECT_EQ(accountClicks.count(), 1);

    // Tab goes through the buttons left to right.
    shown.window->activateWindow();
    logo->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    std::vector<QWidget*> visited{QApplication::focusWidget()};
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(visited, (std::vector<QWidget*>{logo, help, account, alert}));
    // A ring shows where the keyboard is, above the button and not in the way of the pointer.
    QWidget* ring = nullptr;
    // The ring has no name to search for, so it is recognised by being a visible direct child of
    // the header that lets mouse events through. Searching direct children alone keeps similar
    // widgets inside the buttons out of the result.
    for (QWidget* const child : shown.header->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible() && child->testAttribute(Qt::WA_TransparentForMouseEvents))
            ring = child;
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(shown.place(ring), shown.place(alert));
    account->setFocus(Qt::TabFocusReason);
    // No events are run between moving the focus and this check, so the ring has to follow within
    // the focus change itself.
    EXPECT_EQ(shown.place(ring), shown.place(account));

    QTest::keyClick(account, Qt::Key_Return);
    QTest::keyClick(account, Qt::Key_Space);
    // One mouse click from before plus Return and Space make 3.
    EXPECT_EQ(accountClicks.count(), 3);
    // The Enter key of the number pad arrives with the keypad modifier, which must not count as a
    // chord; Control with Return below does, and leaves the count alone.
    QTest::keyClick(alert, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(alertClicks.count(), 1);
    // Other keys and chords go on to the window.
    QTest::keyClick(account, Qt::Key_A);
    QTest::keyClick(account, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(accountClicks.count(), 3);
}

TEST_F(WindowHeaderTest, TheLogoIsLitWhiteWhileActivatedAndOpensNothingWithoutAMainMenu)
{
    HeaderWindow shown({});
    showTopLevel(shown.window.get());
    CocoaFlatButton* const logo = shown.button(QStringLiteral("header_logo_regular"));
    std::shared_ptr<ui::common::theme::Theme> const dark = application->themeManager()->vezmoraDarkTheme();
    using ui::common::State;
    using ui::common::VisualState;
    // The first argument of State is the activated state, 1 for activated and 0 for not. While
    // activated, hovering and pressing must not change the white; unlit, the colours come from the
    // dark theme's header.
    for (VisualState const visual : {VisualState::normal, VisualState::hover, VisualState::pressed})
        EXPECT_EQ(logo->backgroundColors().color(State(1, visual)), QColor(Qt::white));
    EXPECT_EQ(logo->backgroundColors().color(State(0, VisualState::normal)), dark->header().normal(0));
    EXPECT_EQ(shown.button(QStringLiteral("header_account"))->backgroundColors().color(State(0, VisualState::hover)),
              dark->header().hover(0));

    // The widgets' application object has no main menu: the click passes and leaves the logo unlit.
    QTest::mouseClick(logo, Qt::LeftButton, Qt::NoModifier, logo->rect().center());
    EXPECT_EQ(logo->activatedStateID(), 0);
}

// An extension installer that answers that the camera extension is installed and enabled, or that it is not.
class AnsweringInstaller : public core::IExtensionRequests
{
public:
    AnsweringInstaller(core::video::driver::ISystemExtensionInstallerCallback* callback, bool enabled)
        : m_callback(callback), m_enabled(enabled)
    {}
    void install() override {}
    bool checkIsRunning() override
    {
        // The answer comes later on the UI thread, as the system's does.
        QTimer::singleShot(0, [callback = m_callback, enabled = m_enabled] {
            // The callback and the flag are copied into the timer's function, so the answer does
            // not need the installer to be alive, but it does need the callback's object to be.
            core::video::driver::ExtensionStatus status;
            status.enabled = enabled;
            callback->onExtensionRequestEnabledResult({status});
        });
        // Says that the request is under way and nothing about the extension, whose status follows
        // with the callback.
        return true;
    }

private:
    core::video::driver::ISystemExtensionInstallerCallback* m_callback;
    bool m_enabled;
};

// Builds a core whose clock, installer and extension driver are all supplied here. The result is
// not settled on return: the installer's answer needs a turn of the event loop, so callers run
// events before relying on the state.
std::unique_ptr<core::Core> engineWithExtension(bool enabled)
{
    core::VirtualDevice::Environment environment;
    environment.clock = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    };
    // The flag is captured by value because the factory moves into the core and may be called
    // after this function has returned.
    environment.makeInstaller = [enabled](core::video::driver::ISystemExtensionInstallerCallback* callback) {
        return std::make_unique<AnsweringInstaller>(callback, enabled);
    };
    environment.makeExtensionDriver = [](bool) -> std::unique_ptr<core::video::driver::IDriver> {
        return std::make_unique<test_support::TestDriver>();
    };
    return std::make_unique<core::Core>(std::move(environment));
}

TEST_F(WindowHeaderTest, TheHelpMenuListsItsEntriesAndOffersTheCameraExtensionWhileItIsNotEnabled)
{
    std::unique_ptr<core::Core> engine = engineWithExtension(false);
    // Not enabled is also what would be read before any answer, so an answer that is already
    // queued gets its turn first.
    QApplication::processEvents();
    ASSERT_FALSE(engine->virtualDevice()->isExtensionEnabled());
    // The facades refer to the engine and the header to the facades. Declaring them in this order
    // destroys them in reverse, so nothing outlives what it points to.
    core::facade::Facades facades(*engine);

    HeaderWindow lite({true, true}, &facades);
    showTopLevel(lite.window.get());
    CocoaFlatButton* const help = lite.button(QStringLiteral("common_help"));
    QSignalSpy center(lite.header, &WindowHeader::helpCenterButtonClicked);
    QSignalSpy introduction(lite.header, &WindowHeader::helpDialogButtonClicked);
    QSignalSpy tutorial(lite.header, &WindowHeader::tutorialHelpButtonClicked);
    QSignalSpy extension(lite.header, &WindowHeader::installExtensionButtonClicked);
    QStringList const all{QStringLiteral("Need some help using Vezmora?"),
                          QStringLiteral("How to use Vezmora Virtual Webcam?"), QStringLiteral("Vezmora Lite Tutorial"),
                          QStringLiteral("Install Camera Extension")};
    // In the same order as the entry texts, so one index picks both an entry and the signal it
    // must send.
    QSignalSpy* const spies[] = {&center, &introduction, &tutorial, &extension};
    // The menu is opened afresh for each entry. Triggering entry 2, the tutorial, must give the
    // counts 0, 0, 1, 0; the spies are then cleared so the next round starts from zero.
    for (int entry = 0; entry < all.size(); ++entry) {
        whileHelpMenuIsOpen(lite.header, [&](QMenu* menu, QStringList const& texts) {
            EXPECT_EQ(texts, all);
            EXPECT_EQ(help->activatedStateID(), 1) << "the button is activated while its menu is open";
            // An ASSERT, because the next line indexes the actions by entry and would run past the
            // end of a shorter menu.
            ASSERT_EQ(menu->actions().size(), all.size());
            menu->actions().at(entry)->trigger();
        });
        EXPECT_EQ(help->activatedStateID(), 0);
        for (int other = 0; other < all.size(); ++other)
            EXPECT_EQ(spies[other]->count(), other == entry ? 1 : 0) << entry << " " << other;
        for (QSignalSpy* const spy : spies)
            spy->clear();
    }

    // The standard header's help menu, should a build have one: the first entry and the extension's.
    HeaderWindow regular({false, true}, &facades);
    showTopLevel(regular.window.get());
    whileHelpMenuIsOpen(regular.header, [&](QMenu*, QStringList const& texts) {
        EXPECT_EQ(texts, (QStringList{all.first(), all.last()}));
    });

    // A header made without facades knows of no engine, even when the application object has one: it offers no
    // extension, and the other entries stay.
    application->setCore(&facades);
    HeaderWindow detached({true, true});
    showTopLevel(detached.window.get());
    whileHelpMenuIsOpen(detached.header, [&](QMenu* menu, QStringList const& texts) {
        // The first three of the four texts, which leaves out the extension's entry.
        EXPECT_EQ(texts, all.mid(0, 3));
        EXPECT_EQ(menu->actions().size(), 3);
    });
    // The facades are local to this test, so the application object must let go of them before
    // they are destroyed.
    application->setCore(nullptr);
}

TEST_F(WindowHeaderTest, AnEnabledCameraExtensionIsNotOfferedAgain)
{
    std::unique_ptr<core::Core> engine = engineWithExtension(true);
    // Enabled is true just after the installer's answer has been delivered, so events are run
    // until then; a menu opened earlier could still offer the extension.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return engine->virtualDevice()->isExtensionEnabled(); }));
    core::facade::Facades facades(*engine);
    HeaderWindow regular({false, true}, &facades);
    showTopLevel(regular.window.get());
    whileHelpMenuIsOpen(regular.header, [&](QMenu*, QStringList const& texts) {
        EXPECT_EQ(texts, QStringList{QStringLiteral("Need some help using Vezmora?")});
    });
}

// The header's texts in another language.
class HeaderTranslation : public QTranslator
{
public:
    // Matches on context and source text together, such as "InfoPanel|CPU %1%", so the same words
    // in another context stay untranslated. A null string tells Qt that there is no translation
    // here, and it falls back to the source text.
    QString translate(char const* context, char const* source, char const*, int) const override
    {
        QString const key = QString::fromLatin1(context) + QLatin1Char('|') + QString::fromUtf8(source);
        if (key == QLatin1String("VideoOverlay|Overlay Mode"))
            return QStringLiteral("Mode superpos\u00e9");
        if (key == QLatin1String("InfoPanel|CPU %1%"))
            return QStringLiteral("UC %1%");
        return QString();
    }
};

TEST_F(WindowHeaderTest, ALanguageChangeReachesTheHeaderAfterTheEventThatCausedIt)
{
    HeaderWindow shown({});
    ui::main::InfoPanelView* const view = shown.header->getInfoPanelView();
    // Gives the strip values before the language changes, so the test can show that they survive
    // it: 12 is first formatted as "CPU 12%" and must come back as "UC 12%".
    view->updateInfo(QStringLiteral("30"), QStringLiteral("12"), QStringLiteral("1MB"));
    auto* const wrapper =
        qobject_cast<CocoaTooltipedView*>(shown.button(QStringLiteral(":images/window/collapse"))->parentWidget());
    ASSERT_NE(wrapper, nullptr);

    HeaderTranslation translation;
    QCoreApplication::installTranslator(&translation);
    // This just queues the change. The tooltip is still the old one on the next line, and becomes
    // the new one when the queued events are delivered.
    test_support::postLanguageChange();
    EXPECT_EQ(wrapper->tooltipMessage(), QStringLiteral("Overlay Mode")) << "applied from the event loop";
    test_support::deliverLanguageChange();
    // The translator is a local object and is removed before it is destroyed. The texts read below
    // were stored when the change was delivered, so they are still the translated ones.
    QCoreApplication::removeTranslator(&translation);
    EXPECT_EQ(wrapper->tooltipMessage(), QStringLiteral("Mode superpos\u00e9"));
    // FPS and RAM keep their wording because the translator returns null for them, so a partly
    // translated strip mixes both languages.
    EXPECT_EQ(stripTexts(view->getInfoPanelWidget()),
              (QStringList{QStringLiteral("FPS 30"), QStringLiteral("UC 12%"), QStringLiteral("RAM 1MB")}));
}

} // namespace header_tests
