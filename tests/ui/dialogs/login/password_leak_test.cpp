// After a failed and a successful sign-in through the dialog, the password is in no file under the home folder,
// UTF-8 or UTF-16, and was not written on the standard streams: only the request carries it.

#include "tests/support/captured_streams.h"
#include "tests/support/files_holding.h"
#include "tests/ui/dialogs/login/login_fixture.h"

#include <QDir>

#include <cstdio>
#include <unistd.h>

namespace login_test {

using LoginPasswordLeak = LoginTest;

TEST_F(LoginPasswordLeak, ThePasswordReachesOnlyTheRequest)
{
    QString const secret = QStringLiteral("Zq7-secret-Passw0rd");
    QByteArray const utf8 = secret.toUtf8();
    // UTF-16 takes two bytes per code unit, so the 19 characters give 38 bytes here, in the
    // machine's byte order and without a mark in front.
    QByteArray const utf16(reinterpret_cast<char const*>(secret.utf16()), secret.size() * 2);
    // The captured output lies under the home folder, so the file search at the end covers it too.
    QString const streams = QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral("streams.txt"));
    test_support::CapturedStreams captured(streams);
    ASSERT_TRUE(captured.isValid());

    // The first rule answers one request only, so the first attempt is refused and the second gets
    // its token.
    server.setScript(QJsonArray{
        QJsonObject{{"command", "authorize"}, {"times", 1}, {"result", QJsonObject{{"status", "access_denied"}}}},
        QJsonObject{{"command", "authorize"}, {"result", successWithToken(QStringLiteral("T-1"))}},
    });
    bool failed = false;
    {
        LoginDialog dialog(service, services, false);
        // The steps are set up before showDialog(), which holds this function until the dialog
        // closes.
        dialog_test::whileWaiting([&] {
            dialog_test::waitFor([&] { return dialog.isVisible(); });
            type(userName(dialog), QStringLiteral("anna"));
            type(password(dialog), secret);
            click(loginButton(dialog));
            // The result is only noted here and checked after the streams are restored.
            failed = dialog_test::waitFor([&] { return errorPanel(dialog)->isVisibleTo(&dialog); });
            password(dialog)->clear();
            type(password(dialog), secret);
            click(loginButton(dialog));
            // A dialog still open after the second attempt is rejected, or showDialog() would not
            // return.
            if (!dialog_test::waitFor([&] { return !dialog.isVisible(); }))
                dialog.reject();
        });
        dialog.showDialog(-1);
    }
    // The status has to be read while the engine root still exists. The root and the settings then
    // go before the search, so whatever they write on their way out is searched as well.
    bool const succeeded = signedIn();
    root.reset();
    uiSettings.reset();

    captured.restore();
    ASSERT_TRUE(failed);
    ASSERT_TRUE(succeeded);

    int carrying = 0;
    for (auto const& request : server.requests())
        carrying += request.body.contains(utf8) ? 1 : 0;
    // One refused and one accepted request make two. This also shows that the searched bytes are
    // the ones really sent, so finding them in no file means something.
    EXPECT_EQ(carrying, 2) << "both requests carry it";
    for (QByteArray const& form : {utf8, utf16}) {
        EXPECT_EQ(test_support::filesHolding(qEnvironmentVariable("HOME"), form), QStringList());
        EXPECT_EQ(test_support::filesHolding(qEnvironmentVariable("VEZMORA_SHARED_HOME"), form), QStringList());
    }
}

} // namespace login_test
