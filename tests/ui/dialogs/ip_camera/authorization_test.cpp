/*
 * Checks when the login form marks its fields as wrong, what it does to the texts it holds, and
 * how it follows the language. Input goes in as key strokes or through the form's setters, and the
 * marks are read from the line edits themselves. The tests pin down one rule from several sides:
 * checkoutFields() sets marks, typing into a field or resetFieldError() removes them, and clear()
 * or erasing leaves them as they were.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/ip_camera/authorization_fixture.h"
#include "tests/ui/language_change.h"

VZ_USE_TEST_MAIN(interface_application);

namespace authorization_test {

TEST_F(AuthorizationTest, OneCheckMarksBothEmptyFieldsAndTypingClearsOnlyItsOwnMark)
{
    EXPECT_FALSE(form->checkoutFields());
    EXPECT_TRUE(login->isError());
    EXPECT_TRUE(password->isError());

    QSignalSpy changes(form.get(), &Authorization::changed);
    typeInto(login, QStringLiteral("ad"));
    // One signal for each character typed: "ad" gives two.
    EXPECT_EQ(changes.count(), 2);
    EXPECT_FALSE(login->isError());
    EXPECT_TRUE(password->isError());
    // The login now holds "ad", so the empty password alone makes this check fail.
    EXPECT_FALSE(form->checkoutFields());

    // Once cleared, a mark comes back only through a check, not by erasing.
    erase(login);
    EXPECT_FALSE(login->isError());
    EXPECT_TRUE(password->isError());
    typeInto(login, QStringLiteral("admin"));
    typeInto(password, QStringLiteral("s"));
    EXPECT_FALSE(password->isError());
    EXPECT_TRUE(form->checkoutFields());
}

// Which fields a check marks, by what they hold: the form looks at both on every call.
TEST_F(AuthorizationTest, CheckMarksExactlyTheEmptyFields)
{
    struct Case
    {
        char const* login;
        char const* password;
        bool complete;
    };
    // The last row shows that a single space counts as filled in: the check does not trim.
    for (Case const& c : {Case{"", "", false}, Case{"admin", "", false}, Case{"", "secret", false},
                          Case{"admin", "secret", true}, Case{" ", " ", true}}) {
        // One form serves all rows, so marks are dropped first; otherwise a mark seen below could
        // stem from the row before.
        form->resetFieldError();
        form->setLogin(QString::fromUtf8(c.login));
        form->setPassword(QString::fromUtf8(c.password));
        EXPECT_EQ(form->checkoutFields(), c.complete) << c.login << "/" << c.password;
        // The first byte is zero only for an empty string, so {"admin", ""} expects no mark on the
        // login and one on the password.
        EXPECT_EQ(login->isError(), *c.login == 0) << c.login;
        EXPECT_EQ(password->isError(), *c.password == 0) << c.password;
    }
}

// No check has run here, so becoming empty again must not by itself mark a field.
TEST_F(AuthorizationTest, UnmarkedFieldStaysUnmarkedWhileErased)
{
    typeInto(login, QStringLiteral("abc"));
    erase(login);
    EXPECT_FALSE(login->isError());
    EXPECT_FALSE(password->isError());
}

TEST_F(AuthorizationTest, ClearKeepsTheMarksAndTheNextCheckMarksBoth)
{
    form->setLogin(QStringLiteral("admin"));
    form->setPassword(QStringLiteral("secret"));
    EXPECT_TRUE(form->checkoutFields());
    form->clear();
    EXPECT_TRUE(form->login().isEmpty());
    EXPECT_TRUE(form->password().isEmpty());
    // Emptying the fields sets no mark; the check that follows does.
    EXPECT_FALSE(login->isError());
    EXPECT_FALSE(form->checkoutFields());
    EXPECT_TRUE(login->isError());
    EXPECT_TRUE(password->isError());
    form->clear();
    // A second clear() on marked fields does not unmark them; that takes resetFieldError().
    EXPECT_TRUE(login->isError());
    form->resetFieldError();
    EXPECT_FALSE(login->isError());
    EXPECT_FALSE(password->isError());
}

// Texts come back as typed: no trimming, long and non-Latin texts whole; the password field shows stars only.
TEST_F(AuthorizationTest, TextsAreKeptAsTypedAndThePasswordIsMasked)
{
    QString const name = QStringLiteral("  Jürgen \"O'Brien\" 管理员 ");
    // 8 characters and 2000 more, 2008 in all, so a length limit below that would show up as a cut
    // text.
    QString const secret = QStringLiteral(" пароль-") + QString(2000, QLatin1Char('x'));
    typeInto(login, name);
    typeInto(password, secret);
    EXPECT_EQ(form->login(), name);
    EXPECT_EQ(form->password(), secret);
    EXPECT_EQ(password->echoMode(), ui::controls::EchoMode::Password);
    EXPECT_EQ(login->echoMode(), ui::controls::EchoMode::Normal);

    // The drawn password is the same picture whatever its letters are, as long as their number is the same.
    form->setPassword(QStringLiteral("abc"));
    QImage const drawn = test_support::widgetPicture(*password);
    form->setPassword(QStringLiteral("xyz"));
    EXPECT_EQ(test_support::widgetPicture(*password), drawn);
    form->setLogin(QStringLiteral("abc"));
    // The counterpart in the unmasked field: here different letters must change the picture, which
    // shows that the comparison above is able to notice a difference.
    QImage const shownLogin = test_support::widgetPicture(*login);
    form->setLogin(QStringLiteral("xyz"));
    EXPECT_NE(test_support::widgetPicture(*login), shownLogin);
}

TEST_F(AuthorizationTest, LanguageChangeTranslatesBothPlaceholders)
{
    EXPECT_EQ(login->placeholderText(), QStringLiteral("Login"));
    EXPECT_EQ(password->placeholderText(), QStringLiteral("Password"));
    // Qt installs only a translator that says it holds texts.
    struct Translator : test_support::TextsTranslator
    {
        using TextsTranslator::TextsTranslator;
        bool isEmpty() const override { return false; }
    };
    // Each key joins the translation context and the source text with a bar.
    Translator translator({{QStringLiteral("IPCameraDialog|Login"), QStringLiteral("Benutzer")},
                           {QStringLiteral("IPCameraDialog|Password"), QStringLiteral("Kennwort")}});
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    test_support::deliverLanguageChange();
    EXPECT_EQ(login->placeholderText(), QStringLiteral("Benutzer"));
    EXPECT_EQ(password->placeholderText(), QStringLiteral("Kennwort"));
    // The translator is a local object, so it is taken out before it goes out of scope; the source
    // text must then return.
    QCoreApplication::removeTranslator(&translator);
    test_support::deliverLanguageChange();
    EXPECT_EQ(login->placeholderText(), QStringLiteral("Login"));
}

} // namespace authorization_test
