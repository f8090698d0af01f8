// The contact menu: its entries fade with the pointer, each entry asks for its dialog while the menu is still open
// and then closes it accepted, the header's close button rejects it; the header's display name, and the header
// following the signed-in user through a sign-in as somebody else.

#include "libcore/im/contact.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/logout_command.h"
#include "tests/support/eventually.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/im/messaging_fixture.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/dialog_widget.h"
#include "ui/common/layered_background.h"
#include "ui/controls/base_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/im/contact_list/contact_menu.h"
#include "ui/im/contact_list/contact_menu_top_panel.h"

#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

VZ_USE_TEST_MAIN(interface_application);

namespace im_test {
namespace {

using ui::im::ContactMenu;
using ui::im::ContactMenuTopPanel;

TEST(ContactMenuDisplayName, ABlankOnlyBetweenTwoNames)
{
    struct Case
    {
        char const* first;
        char const* last;
        char const* shown;
    };
    // Covers an empty part on either side and on both: "" and "Lee" must give "Lee" without a
    // leading blank. Blanks inside a part, as in "Mary Ann", are kept.
    for (Case const& c : {Case{"Ann", "Lee", "Ann Lee"}, Case{"Ann", "", "Ann"}, Case{"", "Lee", "Lee"},
                          Case{"", "", ""}, Case{"Mary Ann", "van Lee", "Mary Ann van Lee"}})
        EXPECT_EQ(ui::im::ownDisplayName(QString::fromUtf8(c.first), QString::fromUtf8(c.last)),
                  QString::fromUtf8(c.shown))
            << c.first << "|" << c.last;
}

// Puts a menu without messaging on a host window that also carries the layered background. Tests
// either show the menu by itself or open it modally through showMenuAnd().
class ContactMenuWidgets : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        test_support::moveCursorAway();
        host = std::make_unique<QWidget>();
        host->resize(800, 600);
        // Background and menu are children of host, which owns them; the fixture's raw pointers
        // are valid until host is reset.
        background = new ui::common::LayeredBackground(host.get());
        background->setGeometry(host->rect());
        showTopLevel(host.get());
        menu = new ContactMenu(nullptr, host.get());
    }

    void TearDown() override
    {
        host.reset();
        ThemedWidgets::TearDown();
    }

    // Null when there is no such entry, so check the result before using it.
    ui::controls::BaseButton* entry(char const* name) const
    {
        return menu->findChild<ui::controls::BaseButton*>(QString::fromLatin1(name));
    }

    // Samples a pixel near the corner, away from the middle where an entry's content would cover
    // its ground.
    static QColor groundOf(QWidget* widget) { return widget->grab().toImage().pixelColor(2, 2); }

    // Runs the step once the menu is up over the background, and returns when the menu has closed.
    void showMenuAnd(std::function<void()> step)
    {
        // Has to be queued before showModal(), which returns only when the menu has closed; the
        // step then runs from the event loop inside that call. A step that does not lead to the
        // menu closing leaves the test waiting there.
        QTimer::singleShot(0, menu, std::move(step));
        background->showModal(menu);
    }

    std::unique_ptr<QWidget> host;
    ui::common::LayeredBackground* background = nullptr;
    ContactMenu* menu = nullptr;
};

TEST_F(ContactMenuWidgets, AnEntryFadesToItsHoverAndPressColoursIn200Ms)
{
    menu->resize(270, 400);
    showTopLevel(menu);
    ui::controls::BaseButton* const contacts = entry("contactMenuContacts");
    ASSERT_TRUE(contacts);
    QColor const white(Qt::white);
    QColor const hover(QStringLiteral("#EDF6FA"));
    QColor const pressed(QStringLiteral("#DEEAF0"));
    EXPECT_EQ(groundOf(contacts), white);

    struct Step
    {
        char const* what;
        std::function<void()> act;
        QColor from;
        QColor to;
    };
    QPoint const inside(contacts->width() / 2, contacts->height() / 2);
    // The press builds on the hover: the pointer is still inside, and the fade starts from the
    // hover colour that the first step reached.
    std::vector<Step> const steps{
        {"hovered", [&] { test_support::moveCursorTo(contacts, inside); }, white, hover},
        {"pressed", [&] { QTest::mousePress(contacts, Qt::LeftButton, Qt::NoModifier, inside); }, hover, pressed},
    };
    for (Step const& step : steps) {
        // Times are counted from the clock as each step begins. If it stands at 1000, the colour
        // is read at 1100 and must be neither end of the fade, then at 1200, where it must be the
        // final one.
        qint64 const start = m_now;
        step.act();
        stepAt(start + 100);
        QColor const halfway = groundOf(contacts);
        EXPECT_NE(halfway, step.from) << step.what << ": under way after 100 ms";
        EXPECT_NE(halfway, step.to) << step.what << ": not there after 100 ms";
        stepAt(start + 200);
        EXPECT_EQ(groundOf(contacts), step.to) << step.what << ": there after 200 ms";
    }
    EXPECT_EQ(groundOf(entry("contactMenuAddNewChat")), white) << "the other entry stays white";
}

TEST_F(ContactMenuWidgets, AnEntryAsksForItsDialogOverTheOpenMenuThenAccepts)
{
    struct Case
    {
        char const* entry;
        // The signal the entry should emit, and the other entry's signal, which must stay silent.
        void (ContactMenu::*request)();
        void (ContactMenu::*other)();
    };
    for (Case const& c :
         {Case{"contactMenuContacts", &ContactMenu::requiredShowContactBook, &ContactMenu::requiredAddNewChat},
          Case{"contactMenuAddNewChat", &ContactMenu::requiredAddNewChat, &ContactMenu::requiredShowContactBook}}) {
        // Keeps the order of what happens, so that one comparison covers both the sequence and the
        // menu's state at each point.
        std::vector<std::string> events;
        ui::common::DialogWidget next(host.get());
        next.resize(300, 200);
        // Not accepted yet is what shows that the menu is still open, stacked under the next dialog.
        menu->setResult(QDialog::Rejected);
        // "open" means no more than that the result is not Accepted. The first case leaves
        // Accepted behind, hence the reset ahead of each pass.
        auto const menuState = [&] { return menu->result() == QDialog::Accepted ? "accepted" : "open"; };
        // Stands in for the owner of the menu: it opens the next dialog from inside the menu's
        // signal and returns once that dialog has closed. The timer that closes it is queued
        // first, since showModal() blocks. Were the menu to accept before emitting, the entries
        // logged here would read "accepted".
        QMetaObject::Connection const opens = QObject::connect(menu, c.request, menu, [&] {
            events.push_back(std::string("asked, the menu ") + (menu->isVisible() ? "shown" : "hidden"));
            QTimer::singleShot(0, &next, [&] {
                events.push_back(std::string("next dialog shown, the menu ") + menuState());
                next.reject();
            });
            background->showModal(&next);
            events.push_back(std::string("next dialog closed, the menu ") + menuState());
        });
        QSignalSpy others(menu, c.other);
        showMenuAnd([&] { test_support::pointerClick(entry(c.entry)); });
        events.push_back(menu->result() == QDialog::Accepted ? "menu accepted" : "menu rejected");
        // The menu outlives this pass, while the handler refers to events and next, which do not;
        // the connection must end here.
        QObject::disconnect(opens);

        EXPECT_EQ(events, (std::vector<std::string>{"asked, the menu shown", "next dialog shown, the menu open",
                                                    "next dialog closed, the menu open", "menu accepted"}))
            << c.entry;
        EXPECT_TRUE(others.isEmpty()) << c.entry;
        EXPECT_FALSE(menu->isVisible()) << c.entry;
    }
}

TEST_F(ContactMenuWidgets, TheHeadersCloseButtonRejectsTheMenu)
{
    QSignalSpy book(menu, &ContactMenu::requiredShowContactBook);
    QSignalSpy chat(menu, &ContactMenu::requiredAddNewChat);
    auto* const close = menu->findChild<ui::controls::IconedButton*>(QStringLiteral("contactMenuCloseButton"));
    ASSERT_TRUE(close);
    // Starts from the opposite result, so that Rejected afterwards can only come from closing the
    // menu.
    menu->setResult(QDialog::Accepted);
    showMenuAnd([&] { test_support::pointerClick(close); });
    EXPECT_EQ(menu->result(), QDialog::Rejected);
    EXPECT_TRUE(book.isEmpty());
    EXPECT_TRUE(chat.isEmpty());
}

// Adds a signed-in engine, which the header needs for its name, username and avatar.
class ContactMenuOnEngine : public test_support::ThemedWidgets, protected MessagingFixture
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        test_support::moveCursorAway();
        ASSERT_TRUE(signIn());
    }

    // The label's text without the isolate marks around it.
    static QString textOf(QWidget const& panel, char const* name)
    {
        auto* const text = panel.findChild<ui::controls::PlainText*>(QString::fromLatin1(name));
        if (!text)
            return QStringLiteral("<missing>");
        QString shown = text->text();
        // U+2068 and U+2069 open and close a directional isolate. They are invisible, but would
        // make a comparison with the plain name fail.
        return shown.remove(QChar(0x2068)).remove(QChar(0x2069));
    }

    // Shows the panel and lets it settle before grabbing, so pictures of different panels are
    // taken in the same state and can be compared pixel by pixel.
    QImage pictureOf(ContactMenuTopPanel& panel)
    {
        showTopLevel(&panel);
        settle();
        return panel.grab().toImage();
    }
};

TEST_F(ContactMenuOnEngine, TheHeaderShowsTheSignedInUser)
{
    ContactMenuTopPanel panel(&messaging());
    EXPECT_EQ(textOf(panel, "contactMenuName"), QStringLiteral("Ann Lee"));
    EXPECT_EQ(textOf(panel, "contactMenuUsername"), QStringLiteral("me"));
    QSignalSpy closes(&panel, &ContactMenuTopPanel::closeButtonClicked);
    showTopLevel(&panel);
    // The same object name is used to find the button through the whole menu, whose own test
    // checks what the click does there.
    test_support::pointerClick(panel.findChild<ui::controls::IconedButton*>(QStringLiteral("contactMenuCloseButton")));
    EXPECT_EQ(closes.count(), 1);
}

TEST_F(ContactMenuOnEngine, TheHeaderFollowsASignInAsSomebodyElse)
{
    // This one panel is kept through the logout and the second sign-in; what it shows at the end
    // must come from updating itself.
    ContactMenuTopPanel panel(&messaging());
    QImage const before = pictureOf(panel);

    core::network::web::api::Client* const client = engine().webClient();
    ASSERT_TRUE(client->pushCommand(new core::network::web::api::LogoutCommand(client->accessToken())));
    // The logout runs in the background, so the next sign-in has to wait until the status has left
    // 1.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return messaging().status() != 1; }));
    QJsonObject const cy{{"contact_id", 2},           {"user_id", "cy"},        {"first_name", "Cy"},
                         {"last_name", "Park"},       {"username", "cypark"},   {"status", "linked"},
                         {"email", "cy@example.com"}, {"confirmed_email", true}};
    // Added before signing in again, so that the contact list fetched then names Cy as the user.
    // The other contacts stay the same, which leaves the user as the thing that differs.
    addRules(QJsonArray{QJsonObject{
        {"command", "get_contact_list"},
        {"result",
         QJsonObject{{"status", "success"},
                     {"data", QJsonObject{{"revision", 5}, {"my_contact", cy}, {"contact_list", contacts()}}}}}}});
    ASSERT_TRUE(signIn());
    // Makes sure the engine itself knows the new user; a mismatch after this point lies with the
    // header.
    ASSERT_EQ(messaging().myContact().firstName(), QStringLiteral("Cy"));

    EXPECT_EQ(textOf(panel, "contactMenuName"), QStringLiteral("Cy Park"));
    EXPECT_EQ(textOf(panel, "contactMenuUsername"), QStringLiteral("cypark"));
    // The avatar too: the header looks exactly like one made for the new user.
    QImage const after = pictureOf(panel);
    // Made after the second sign-in, so it has never shown the first user. Being equal to it means
    // that nothing of Ann is left in the old panel, and differing from the first picture shows
    // that the comparison can tell the two users apart.
    ContactMenuTopPanel fresh(&messaging());
    EXPECT_EQ(after, pictureOf(fresh)) << "the avatar shows the new user's initials";
    EXPECT_NE(after, before);
}

} // namespace
} // namespace im_test
