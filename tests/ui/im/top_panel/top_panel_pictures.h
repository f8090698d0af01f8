/*
 * Takes a top panel through its states and saves a picture of each. drawEveryStateInBothThemes
 * drives the run: useTheme loads a theme and stores its name, makePanel builds the window, show
 * picks the contact, and keep or keepMenu lets the events settle and saves under a name made of
 * state, theme and scale. The order matters, because the connecting state lasts only until signIn,
 * and the long name replaces a contact's entry for everything after it.
 */
#pragma once

// Pictures of the chat's top panel in each of its states, in both themes, for a person to look at: connecting, B
// online, a linked contact offline, the user's own pending request, a blocked contact with its menu open, B's call
// waiting and ended, and a name far too long for the panel. The programs at 100 % and at 200 % (QT_FONT_DPI) share
// them, and the scale names the pictures.

#include "tests/support/pictures.h"
#include "tests/ui/im/top_panel/top_panel_fixture.h"
#include "tests/ui/legibility.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/helpers/dpi.h"

namespace im_top_panel_test {

class TopPanelPictures : public TopPanelFixture
{
protected:
    // A logical DPI of 72 counts as 100 %, so 144 gives 144 * 100 / 72 = 200.
    static QString scale() { return QString::number(ui::helpers::logicalDpiY() * 100 / 72); }

    void keep(QString const& state)
    {
        settle();
        window->repaint();
        // The status box is hidden in states without a presence or call line, so the height is
        // checked only where there is text that could be cut.
        if (statusBox()->isVisible())
            EXPECT_GE(statusLabel()->height(), statusLabel()->sizeHint().height()) << state.toStdString();
        test_support::keepWidgetPicture(*window, QStringLiteral("im_top_panel_%1_%2_%3").arg(state, theme, scale()));
    }

    void keepMenu(QString const& state)
    {
        emit menuButton()->clicked(Qt::NoModifier);
        settle();
        ui::controls::Popup* const popup = menu();
        // A failed assertion leaves only this helper, so the run still goes on to the next state.
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->isVisible());
        test_support::keepWidgetPicture(*popup->popupWidget(),
                                        QStringLiteral("im_top_panel_%1_%2_%3").arg(state, theme, scale()));
        popup->hide();
    }

    void useTheme(test_support::StandardThemeCase const& standard)
    {
        application->themeManager()->load(ui::common::theme::standardThemePath(standard.theme));
        theme = QString::fromLatin1(standard.name);
        settle();
    }

    void drawEveryStateInBothThemes()
    {
        // These pictures must come before signIn: once connected, a panel without a contact hides
        // instead of showing the spinner.
        for (test_support::StandardThemeCase const& standard : test_support::standardThemes()) {
            useTheme(standard);
            makePanel(ui::helpers::considerDpiX(420));
            keep(QStringLiteral("connecting"));
            window.reset();
        }
        ASSERT_TRUE(signIn());
        for (test_support::StandardThemeCase const& standard : test_support::standardThemes()) {
            useTheme(standard);
            makePanel(ui::helpers::considerDpiX(420));
            show(im_test::kB);
            keep(QStringLiteral("online"));
            keepMenu(QStringLiteral("menu_linked"));
            show(im_test::kOffline);
            keep(QStringLiteral("offline"));
            show(im_test::kPendingOut);
            keep(QStringLiteral("pending_out"));
            show(im_test::kBanned);
            keep(QStringLiteral("blocked"));
            keepMenu(QStringLiteral("menu_blocked"));
            show(im_test::kDeclined);
            keepMenu(QStringLiteral("menu_declined"));
            show(im_test::kB);
            ASSERT_TRUE(placeCallToB());
            keep(QStringLiteral("call_waiting"));
            ASSERT_TRUE(endCallOfB());
            keep(QStringLiteral("call_ended"));
            window.reset();
            panel = nullptr;
        }
        QString const longName = QStringLiteral("Maximilian ") + QString(10000, QLatin1Char('W'));
        QJsonArray contacts = this->contacts();
        // Only the entry of kOffline is replaced; the rest of the list goes back as it was.
        for (int i = 0; i < contacts.size(); ++i)
            if (contacts[i].toObject().value("contact_id").toInt() == im_test::kOffline)
                contacts[i] = im_test::contactJson(im_test::kOffline, QStringLiteral("linked"), longName);
        ASSERT_TRUE(changeContacts(contacts));
        // The changed list arrives while events run, so a picture taken before the name matches
        // could still show the old one.
        ASSERT_TRUE(waitFor([&] { return messaging().contact(im_test::kOffline)->name() == longName; }));
        for (test_support::StandardThemeCase const& standard : test_support::standardThemes()) {
            useTheme(standard);
            makePanel(ui::helpers::considerDpiX(420));
            show(im_test::kOffline);
            keep(QStringLiteral("long_name"));
            window.reset();
            panel = nullptr;
        }
    }

    QString theme;
};

} // namespace im_top_panel_test
