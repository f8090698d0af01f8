#include "tests/support/test_main.h"
#include "tests/ui/dialogs/mobile_connect/pairing_fixture.h"

#include "libcore/misc/urls.h"
#include "tests/ui/legibility.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/iconed_button.h"

#include <QCursor>
#include <QLabel>
#include <QTest>

VZ_USE_TEST_MAIN(interface_application);

namespace mobile_connect_test {

namespace {

// Clicks the code's reset button, which shows while the pointer is over the code.
void clickReset(ui::controls::QRCodeWidget* code)
{
    QPoint const centre = code->rect().center();
    QCursor::setPos(code->mapToGlobal(centre));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(code, &enter);
    QApplication::processEvents();
    auto* const reset = code->findChild<ui::controls::IconedButton*>();
    ASSERT_TRUE(reset && reset->isVisible()) << "the reset button shows over the code";
    QTest::mouseClick(reset, Qt::LeftButton, Qt::NoModifier, reset->rect().center());
    QApplication::processEvents();
}

} // namespace

// Signed in, the panel shows the code of the site's auto-login link: a phone reads back exactly the held token and
// the last login name, each whole although the name holds '#', '&' and a blank.
TEST_F(Pairing, CodeCarriesTheAutoLoginLinkOfTheHeldToken)
{
    QString const token = QStringLiteral("INV-7f3a#&+ =/x");
    script({inviteRule(token, -1)});
    ASSERT_NO_FATAL_FAILURE(signIn());
    auto& widget = makeWidget();
    ASSERT_TRUE(waitUntil([&] { return showsCode(widget); })) << "no code after the invite token came";
    QString const link = readCode(widget);
    ASSERT_FALSE(link.isEmpty()) << "zbarimg read no code";
    EXPECT_TRUE(link.startsWith(server.site() + QStringLiteral("/autologin?access_token="))) << link.toStdString();
    EXPECT_EQ(link, core::misc::urls::mobileAutoLoginLink(token, kUserName));
    LinkParts const parts = partsOf(link);
    EXPECT_EQ(parts.path, QStringLiteral("/autologin"));
    EXPECT_EQ(parts.items, 2);
    EXPECT_EQ(parts.token, token);
    EXPECT_EQ(parts.name, kUserName);
}

// With no token the spinner stands in for the code; the token stored later brings the code with no other call, and
// a second panel (the settings page beside the dialog) shows the same code.
TEST_F(Pairing, SpinnerUntilATokenIsHeldThenTheSameCodeInEveryPanel)
{
    script({inviteRule(QStringLiteral("INV-late"), -1)});
    auto& first = makeWidget();
    EXPECT_TRUE(showsSpinner(first));
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_TRUE(waitUntil([&] { return showsCode(first); }));
    auto& second = makeWidget();
    EXPECT_TRUE(showsCode(second));
    QString const read = readCode(first);
    EXPECT_EQ(partsOf(read).token, QStringLiteral("INV-late"));
    EXPECT_EQ(readCode(second), read);

    // Signing out drops the token: back to the spinner in both.
    ASSERT_TRUE(service->signOut());
    EXPECT_TRUE(waitUntil([&] { return showsSpinner(first) && showsSpinner(second); }));
}

// A click on the code drops the token at once (the spinner shows) and asks for a new one, whose code follows.
TEST_F(Pairing, ClickShowsTheSpinnerThenANewCode)
{
    script({inviteRule(QStringLiteral("INV-first")),
            QJsonObject{{"command", "get_auth_invite_qr"},
                        {"delay", 0.5},
                        {"result", success(QJsonObject{
                                       {"expires", QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODate)},
                                       {"invite_token", "INV-second"}})}}});
    ASSERT_NO_FATAL_FAILURE(signIn());
    auto& widget = makeWidget();
    ASSERT_TRUE(waitUntil([&] { return showsCode(widget); }));
    EXPECT_EQ(partsOf(readCode(widget)).token, QStringLiteral("INV-first"));

    ASSERT_NO_FATAL_FAILURE(clickReset(codeOf(widget)));
    EXPECT_TRUE(showsSpinner(widget)) << "the old code goes at once";
    ASSERT_TRUE(waitUntil([&] { return showsCode(widget); }));
    EXPECT_EQ(partsOf(readCode(widget)).token, QStringLiteral("INV-second"));
    EXPECT_EQ(requestsOf(QStringLiteral("get_auth_invite_qr")), 2);
}

// Signed out nothing can be asked for: a click leaves the spinner and sends nothing.
TEST_F(Pairing, SignedOutTheSpinnerStays)
{
    script({inviteRule(QStringLiteral("INV-never"), -1)});
    auto& widget = makeWidget();
    EXPECT_TRUE(showsSpinner(widget));
    // A token left from before shows its code; the click drops it and, signed out, asks for none.
    mobileConnect()->setInviteGuid(QStringLiteral("INV-stale"));
    ASSERT_TRUE(waitUntil([&] { return showsCode(widget); }));
    ASSERT_NO_FATAL_FAILURE(clickReset(codeOf(widget)));
    EXPECT_TRUE(showsSpinner(widget));
    QApplication::processEvents();
    EXPECT_EQ(requestsOf(QStringLiteral("get_auth_invite_qr")), 0);
}

// The help link leads to the phone app's troubleshooting page in the theme's accent colour; a theme switch
// repaints the ground and builds the link again in the new accent.
TEST_F(Pairing, HelpLinkAndThemeSwitch)
{
    auto& widget = makeWidget();
    auto* const link = widget.findChild<QLabel*>(QStringLiteral("qrHelpLink"));
    ASSERT_TRUE(link);
    for (auto const& theme : test_support::standardThemes()) {
        SCOPED_TRACE(theme.name);
        application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
        QApplication::processEvents();
        auto const current = application->themeManager()->currentTheme();
        QString const text = link->text();
        EXPECT_TRUE(text.contains(QStringLiteral("href=\"%1\"").arg(core::misc::urls::mobileQrCodeConnectionHelpUrl())))
            << text.toStdString();
        EXPECT_TRUE(text.contains(current->accent().normal(0).name())) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral(">Troubleshoot device pairing</a>")));
        EXPECT_TRUE(text.startsWith(QStringLiteral("Stuck on this page? <a ")));
        EXPECT_EQ(widget.grab().toImage().pixelColor(2, 2), current->backgroundLight());
    }
}

} // namespace mobile_connect_test
