// The contact menu's entries and the call-link panel's texts follow a switch of the interface language, and back;
// the panel's message keeps the contact's name through it.

#include "libcore/im/contact.h"
#include "tests/support/test_main.h"
#include "tests/ui/language_change.h"
#include "tests/ui/themed_widgets.h"
#include "ui/controls/plain_text.h"
#include "ui/im/contact_list/contact_menu.h"
#include "ui/im/outside_text.h"
#include "ui/im/video_call/link_presenter.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace contact_list_test {

// Works with a translator that holds its texts in memory, so no translation file is needed.
// Switching installs or removes it as a whole, unlike reloading its contents.
class ContactListTexts : public test_support::ThemedWidgets
{
protected:
    void TearDown() override
    {
        // Does nothing if the last switch has already removed the translator. After a test that
        // stopped early it takes the translator out before the member is destroyed.
        QCoreApplication::removeTranslator(&dutch);
        test_support::changeLanguage();
        ThemedWidgets::TearDown();
    }

    // Dutch with the translator installed, the source texts without it.
    void switchTo(bool toDutch)
    {
        if (toDutch)
            QCoreApplication::installTranslator(&dutch);
        else
            QCoreApplication::removeTranslator(&dutch);
        // Announced after the translator has been swapped, because widgets look up their texts
        // when the change reaches them.
        test_support::changeLanguage();
    }

    // Gathers the labels that share an object name, in the order findChildren() returns them; the
    // menu's entries are compared in that order. If none is found, the list is empty and the
    // comparison fails.
    static QStringList textsOf(QWidget const& parent, char const* name)
    {
        QStringList texts;
        for (auto* const text : parent.findChildren<ui::controls::PlainText*>(QString::fromLatin1(name)))
            texts << text->text();
        return texts;
    }

    // Keys are the translation context and the source text joined by "|". The "%1" has to survive
    // in the translation, as the contact's name is put in its place afterwards.
    test_support::TextsTranslator dutch{
        {{QStringLiteral("ImWindow|Contacts"), QStringLiteral("Contactpersonen")},
         {QStringLiteral("ImWindow|Add new chat"), QStringLiteral("Nieuw gesprek")},
         {QStringLiteral("ImWindow|This contact is offline"), QStringLiteral("Dit contact is offline")},
         {QStringLiteral("ImWindow|You can use one-time link. Send it to %1."),
          QStringLiteral("Gebruik een eenmalige link. Stuur hem naar %1.")}}};
};

TEST_F(ContactListTexts, FollowTheLanguage)
{
    // No messaging is passed, as the entries' texts can be checked without a signed-in user.
    ui::im::ContactMenu menu(nullptr);
    ui::im::video_call::LinkPresenter panel;
    auto const bea = std::make_shared<core::im::Contact>(7, QStringLiteral("Bea Stone"));
    // Contact and link are set once, before the first switch, so the panel has to rebuild its
    // message from what it remembers.
    panel.setPresentingContact(bea);
    panel.presentLink(bea, QStringLiteral("https://example.com/call"));
    // The panel wraps the name in isolating marks, so the expected message needs them too; the
    // bare "Bea Stone" would not match.
    QString const name = ui::im::isolatedText(QStringLiteral("Bea Stone"));
    struct Case
    {
        bool dutch;
        QStringList entries;
        QString title;
        QString message;
    };
    // Dutch comes first, so that the second case is a real return to the source texts.
    for (Case const& c : {Case{true,
                               {QStringLiteral("Contactpersonen"), QStringLiteral("Nieuw gesprek")},
                               QStringLiteral("Dit contact is offline"),
                               QStringLiteral("Gebruik een eenmalige link. Stuur hem naar %1.").arg(name)},
                          Case{false,
                               {QStringLiteral("Contacts"), QStringLiteral("Add new chat")},
                               QStringLiteral("This contact is offline"),
                               QStringLiteral("You can use one-time link. Send it to %1.").arg(name)}}) {
        switchTo(c.dutch);
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(textsOf(menu, "contactMenuEntryText"), c.entries);
        // Comparing with a list of one also checks that the panel has exactly one such label.
        EXPECT_EQ(textsOf(panel, "linkPresenterTitle"), QStringList{c.title});
        EXPECT_EQ(textsOf(panel, "linkPresenterMessage"), QStringList{c.message});
    }
}

} // namespace contact_list_test
