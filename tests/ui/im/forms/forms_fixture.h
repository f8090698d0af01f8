#pragma once

// The contact forms and dialogs over a real engine signed in to the stand-ins (im_test::MessagingFixture), with the
// interface's application object and its themes (dialog_kit::DialogKitTest). The test types into the fields as the
// user does and plays the service through the web API stand-in's rules.

#include "tests/support/eventually.h"
#include "tests/ui/dialogs/dialog_kit_fixture.h"
#include "tests/ui/im/messaging_fixture.h"
#include "ui/controls/plain_text.h"
#include "ui/im/widgets/im_line_edit.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace im_forms_test {

using dialog_kit::buttonWithText;
using dialog_kit::click;
using dialog_kit::press;
using ui::controls::PlainText;
using ui::im::ImLineEdit;

// The account as the service lists it, with the details a test chooses.
inline QJsonObject me(QString const& email, QString const& firstName, QString const& lastName, QString const& username,
                      bool confirmed)
{
    return {{"contact_id", im_test::kMeId},
            {"user_id", im_test::kMeUserId},
            {"first_name", firstName},
            {"last_name", lastName},
            {"username", username},
            {"status", "linked"},
            {"email", email},
            {"confirmed_email", confirmed}};
}

inline QJsonObject success(QJsonObject const& data = QJsonObject())
{
    return {{"status", "success"}, {"data", data}};
}

inline QJsonObject answer(QString const& command, QJsonObject const& result, int times = -1, double delay = 0)
{
    QJsonObject made{{"command", command}, {"result", result}};
    if (times > 0)
        made.insert("times", times);
    if (delay > 0)
        made.insert("delay", delay);
    return made;
}

// The service refuses a contact operation with its message.
inline QJsonObject contactError(QString const& message, int times = -1, double delay = 0)
{
    return answer("contact_operation", {{"status", "error"}, {"data", QJsonObject{{"message", message}}}}, times,
                  delay);
}

class FormsTest : public dialog_kit::DialogKitTest, protected im_test::MessagingFixture
{
protected:
    // Signs in with the account's details as given; the fixture's contacts stay.
    bool signInAs(QJsonObject const& account)
    {
        addRules({answer("get_contact_list",
                         success({{"revision", 1}, {"my_contact", account}, {"contact_list", contacts()}}))});
        return signIn();
    }

    // The service's account changes and it says so over the socket; waits for the core's myContactChanged.
    bool accountBecomes(QJsonObject const& account)
    {
        clearRules();
        addRules({answer("get_contact_list",
                         success({{"revision", ++revision}, {"my_contact", account}, {"contact_list", contacts()}}))});
        QSignalSpy changed(&messaging(), &core::facade::Messaging::myContactChanged);
        if (!pushFrames({QJsonObject{{"command", "contact_list_changed"}}}))
            return false;
        return test_support::eventuallyRunningEvents([&] { return changed.count() > 0; }, 10000);
    }

    template <class Field = ImLineEdit> static Field* field(QWidget& form, char const* name)
    {
        return form.findChild<Field*>(QLatin1String(name));
    }

    // Types the text at the end of the field, key by key.
    static void type(QWidget* edit, QString const& text)
    {
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, text);
    }

    int revision = 100;

    // Lets queued signals and the stand-ins' answers arrive until the condition holds; false after ten seconds.
    static bool eventually(std::function<bool()> const& condition)
    {
        return test_support::eventuallyRunningEvents(condition, 10000);
    }
};

} // namespace im_forms_test
