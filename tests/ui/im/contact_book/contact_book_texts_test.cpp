/*
 * Checks that the contact bar and the contact book re-read their texts while they are alive. The
 * fixture writes a small Dutch translation file into a temporary folder and installs one
 * translator, which stays installed for the whole test. A switch reloads that translator and then
 * posts and delivers a language change, so the widgets hear of it before their texts are compared.
 * Both widgets are built once, ahead of the loop, so the second case checks the way back from
 * Dutch.
 */
#include "tests/support/test_main.h"
#include "tests/support/translation_file.h"
#include "tests/ui/language_change.h"
#include "tests/ui/themed_widgets.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"
#include "ui/im/contact_book/contact_bar.h"
#include "ui/im/contact_book/contact_book_dialog.h"
#include "ui/im/contacts/contact_model_adapter.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace contact_book_test {

// The bar's and the book's texts follow a switch of the interface language, and back.
class ContactBookTexts : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(test_support::writeTranslationFile(
            dutch, {{"ImWindow", "Chats", QStringLiteral("Gesprekken")},
                    {"ImWindow", "[BETA]", QStringLiteral("[B\u00c8TA]")},
                    {"ImWindow", "+ Add", QStringLiteral("+ Nieuw")},
                    {"ImWindow", "Contacts", QStringLiteral("Contactpersonen")},
                    {"ImWindow", "Add New Contact", QStringLiteral("Contact toevoegen")}}));
        // Installed while still empty, so the widgets start out with their source texts;
        // switchTo() later changes just what it holds.
        QCoreApplication::installTranslator(&translator);
    }

    void TearDown() override
    {
        QCoreApplication::removeTranslator(&translator);
        test_support::deliverLanguageChange();
        ThemedWidgets::TearDown();
    }

    // Loading drops the translator's former contents even when it fails. An empty path therefore
    // leaves it with no texts and lookups fall back to the source, which is why the result is
    // ignored.
    void switchTo(QString const& path)
    {
        (void)translator.load(path);
        test_support::postLanguageChange();
        test_support::deliverLanguageChange();
    }

    // A missing widget yields a marker text, so the comparison fails readably instead of
    // dereferencing null.
    template <class T> static QString textOf(QWidget& parent, char const* name)
    {
        T* const widget = parent.findChild<T*>(QLatin1String(name));
        return widget ? widget->text() : QStringLiteral("<missing>");
    }

    QTemporaryDir folder;
    // Initialised from folder, which must stay declared above it.
    QString const dutch = folder.filePath(QStringLiteral("dutch.qm"));
    QTranslator translator;
};

TEST_F(ContactBookTexts, FollowTheLanguage)
{
    ui::im::ContactBar bar;
    ui::im::ContactModelAdapter adapter;
    ui::im::ContactBookDialog book(nullptr, &adapter);
    struct Case
    {
        QString language;
        char const* title;
        char const* add;
        char const* bookTitle;
        char const* bookAdd;
    };
    for (Case const& c : {Case{dutch, "Gesprekken [B\u00c8TA]", "+ Nieuw", "Contactpersonen", "Contact toevoegen"},
                          Case{QString(), "Chats [BETA]", "+ Add", "Contacts", "Add New Contact"}}) {
        switchTo(c.language);
        SCOPED_TRACE(c.title);
        EXPECT_EQ(textOf<ui::controls::PlainText>(bar, "contactBarTitle"), QString::fromUtf8(c.title));
        EXPECT_EQ(textOf<ui::controls::FlatButton>(bar, "contactBarAddButton"), QString::fromUtf8(c.add));
        EXPECT_EQ(textOf<ui::controls::PlainText>(book, "contactBookTitle"), QString::fromUtf8(c.bookTitle));
        EXPECT_EQ(textOf<ui::controls::FlatButton>(book, "contactBookAddButton"), QString::fromUtf8(c.bookAdd));
    }
}

} // namespace contact_book_test
