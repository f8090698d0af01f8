/*
 * Checks the contact object and the signed-in user's own contact built around it: default and
 * copied fields, the mapping between status words and enum values, the signals raised by setters
 * and by a bulk update, and the joining of first and last name. The signal tests share one path:
 * fullContact() gives a known state, a SignalLog is attached after that setup so that the setup's
 * signals stay out of it, a change is made, and the recorded strings are compared with the
 * expected sequence.
 */
#include "libcore/im/contact.h"
#include "libcore/im/my_contact.h"

#include <QMetaType>
#include <QSignalSpy>
#include <QTimeZone>
#include <QVariant>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using core::im::Contact;
using core::im::ContactStatus;
using core::im::MyContact;

namespace {

// Every signal of a contact, in the order they came, with the status or flag they carried.
class SignalLog
{
public:
    // The slots capture this and have no context object, so the log must stay at its address and
    // must not be destroyed while the contact can still signal. The tests declare it after the
    // contact, so it goes first and nothing signals in between.
    explicit SignalLog(Contact& contact)
    {
        QObject::connect(&contact, &Contact::infoChanged, [this] { seen.push_back("info"); });
        QObject::connect(&contact, &Contact::nameChanged, [this] { seen.push_back("name"); });
        QObject::connect(&contact, &Contact::usernameChanged, [this] { seen.push_back("username"); });
        // The status is written as its number, so a ban reads "status 5" and a wrong argument
        // fails the comparison just as a missing signal does.
        QObject::connect(&contact, &Contact::statusChanged,
                         [this](ContactStatus status) { seen.push_back("status " + std::to_string(int(status))); });
        QObject::connect(&contact, &Contact::onlineChanged,
                         [this](bool online) { seen.push_back(online ? "online 1" : "online 0"); });
    }
    std::vector<std::string> seen;
};

QDateTime utc(int year, int month, int day, int hour)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::UTC);
}

// The values differ from those of a default contact, so a copy that drops a field is noticed. The
// "same value" rows further down repeat these literals; change one here and those rows would start
// to signal.
Contact fullContact()
{
    Contact contact(7, QStringLiteral("Ann Lee"));
    contact.setUserId(QStringLiteral("u-7"));
    contact.setEmail(QStringLiteral("ann@example.org"));
    contact.setChannel(QStringLiteral("ch-7"));
    contact.setUsername(QStringLiteral("ann"));
    contact.setStatus(core::im::ContactLinked);
    contact.setOnline(true);
    contact.setCreationTime(utc(2024, 3, 1, 12));
    return contact;
}

} // namespace

TEST(ImContact, StartsAsNoContactAndACopyTakesEveryField)
{
    Contact const empty;
    EXPECT_EQ(empty.id(), -1);
    EXPECT_EQ(empty.status(), core::im::ContactUnknown);
    EXPECT_FALSE(empty.isOnline());
    EXPECT_FALSE(empty.creationTime().isValid());
    EXPECT_TRUE(empty.name().isEmpty());

    Contact const original = fullContact();
    Contact const copy(original);
    EXPECT_EQ(copy.id(), 7);
    EXPECT_EQ(copy.userId(), "u-7");
    EXPECT_EQ(copy.email(), "ann@example.org");
    EXPECT_EQ(copy.channel(), "ch-7");
    EXPECT_EQ(copy.username(), "ann");
    EXPECT_EQ(copy.name(), "Ann Lee");
    EXPECT_EQ(copy.status(), core::im::ContactLinked);
    EXPECT_TRUE(copy.isOnline());
    EXPECT_EQ(copy.creationTime(), utc(2024, 3, 1, 12));

    // Registered by name, so that it travels in variants and queued signals.
    EXPECT_NE(QMetaType::type("core::im::Contact"), 0);
    EXPECT_NE(QMetaType::type("core::im::ContactStatus"), 0);
    EXPECT_NE(QMetaType::type("std::shared_ptr<core::im::Contact>"), 0);
    // The contact is copied into the variant and copied out again by value<Contact>(), so the
    // email has to survive both copies.
    QVariant const carried = QVariant::fromValue(original);
    EXPECT_EQ(carried.value<Contact>().email(), "ann@example.org");
}

TEST(ImContact, CreationTimeIsKeptInUtc)
{
    Contact contact;
    QDateTime const berlin(QDate(2024, 3, 1), QTime(13, 0), QTimeZone("Europe/Berlin"));
    contact.setCreationTime(berlin);
    // QDateTime compares instants, so a Berlin time stored unchanged would pass the next check as
    // well; the time spec is what shows the conversion. Berlin is one hour ahead of UTC on 1
    // March, so 13:00 there becomes 12:00.
    EXPECT_EQ(contact.creationTime().timeSpec(), Qt::UTC);
    EXPECT_EQ(contact.creationTime(), utc(2024, 3, 1, 12));
}

TEST(ImContact, StatusWordsAreMatchedExactly)
{
    struct Case
    {
        char const* word;
        // What the lookup gives when the caller's fallback is -1, which is no status and so marks
        // a word that wasn't recognised.
        int status;
    } const cases[] = {
        {"pending_in", 1},
        {"pending_out", 2},
        {"linked", 3},
        {"declined", 4},
        {"banned", 5},
        // No word for not-yet-known or removed; other spellings are unknown words.
        {"", -1},
        {"Linked", -1},
        {"removed", -1},
        {"unknown", -1},
        {" linked", -1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(int(core::im::contactStatusFromString(QString::fromUtf8(c.word), ContactStatus(-1))), c.status);
        // Without a fallback argument an unrecognised word gives 0: "linked" is 3 in both forms,
        // while "Linked" is -1 in the first and 0 in the second.
        int const asOperation = c.status < 0 ? 0 : c.status;
        EXPECT_EQ(int(core::im::contactStatusFromString(QString::fromUtf8(c.word))), asOperation);
        if (c.status > 0) {
            EXPECT_EQ(core::im::contactStatusToString(ContactStatus(c.status)), c.word);
        }
    }
    EXPECT_EQ(core::im::contactStatusToString(core::im::ContactUnknown), "");
    EXPECT_EQ(core::im::contactStatusToString(core::im::ContactRemoved), "");
}

// A field with a signal of its own raises that first and infoChanged after it; email, user id,
// channel and creation time raise infoChanged alone. Presence raises no infoChanged, and a new id
// is silent. In the other-zone row 13:00 at +01:00 is the same instant as 12:00 UTC, so nothing
// has changed.
TEST(ImContact, EachSetterSignalsOnlyARealChangeInItsOrder)
{
    struct Case
    {
        char const* what;
        // Lambdas without captures convert to a plain function pointer, so a row can't use
        // variables of the test.
        void (*change)(Contact&);
        std::vector<std::string> expected;
    } const cases[] = {
        {"name", [](Contact& c) { c.setName("Bo"); }, {"name", "info"}},
        {"same name", [](Contact& c) { c.setName("Ann Lee"); }, {}},
        {"username", [](Contact& c) { c.setUsername("bo"); }, {"username", "info"}},
        {"same username", [](Contact& c) { c.setUsername("ann"); }, {}},
        {"email", [](Contact& c) { c.setEmail("bo@example.org"); }, {"info"}},
        {"user id", [](Contact& c) { c.setUserId("u-8"); }, {"info"}},
        {"channel", [](Contact& c) { c.setChannel("ch-8"); }, {"info"}},
        {"creation time", [](Contact& c) { c.setCreationTime(utc(2025, 1, 1, 0)); }, {"info"}},
        {"same creation time in another zone",
         [](Contact& c) { c.setCreationTime(utc(2024, 3, 1, 12).toOffsetFromUtc(3600)); },
         {}},
        {"status", [](Contact& c) { c.setStatus(core::im::ContactBanned); }, {"status 5", "info"}},
        {"same status", [](Contact& c) { c.setStatus(core::im::ContactLinked); }, {}},
        {"online", [](Contact& c) { c.setOnline(false); }, {"online 0"}},
        {"same online", [](Contact& c) { c.setOnline(true); }, {}},
        {"id", [](Contact& c) { c.setId(9); }, {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        Contact contact = fullContact();
        SignalLog log(contact);
        c.change(contact);
        // Comparing whole vectors catches a signal that comes twice or in the wrong place, not
        // just a missing one.
        EXPECT_EQ(log.seen, c.expected);
    }
}

// The order differs from the setters': infoChanged follows the name and username signals but comes
// before status and presence. In the last row name, username, user id and status all differ, yet
// infoChanged is raised once.
TEST(ImContact, UpdateFromAnotherSignalsEachKindOfChangeOnceInOrder)
{
    struct Case
    {
        char const* what;
        void (*change)(Contact&);
        std::vector<std::string> expected;
    } const cases[] = {
        {"nothing", [](Contact&) {}, {}},
        // Presence alone is no change of the contact's information.
        {"online only", [](Contact& c) { c.setOnline(false); }, {"online 0"}},
        {"id only", [](Contact& c) { c.setId(70); }, {}},
        {"email only", [](Contact& c) { c.setEmail("x@example.org"); }, {"info"}},
        {"channel only", [](Contact& c) { c.setChannel("ch-x"); }, {"info"}},
        {"creation time only", [](Contact& c) { c.setCreationTime(QDateTime()); }, {"info"}},
        {"everything",
         [](Contact& c) {
             c.setName("Bo");
             c.setUsername("bo");
             c.setStatus(core::im::ContactPendingOut);
             c.setOnline(false);
             c.setUserId("u-8");
         },
         {"name", "username", "info", "status 2", "online 0"}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // Both start out equal, so what the row does to fresh is the whole difference. The log
        // listens to the contact being updated, not to the source.
        Contact contact = fullContact();
        Contact fresh = fullContact();
        c.change(fresh);
        SignalLog log(contact);
        contact.updateFrom(fresh);
        EXPECT_EQ(log.seen, c.expected);
        EXPECT_EQ(contact.id(), fresh.id());
        EXPECT_EQ(contact.name(), fresh.name());
        EXPECT_EQ(contact.username(), fresh.username());
        EXPECT_EQ(contact.userId(), fresh.userId());
        EXPECT_EQ(contact.email(), fresh.email());
        EXPECT_EQ(contact.channel(), fresh.channel());
        EXPECT_EQ(contact.status(), fresh.status());
        EXPECT_EQ(contact.isOnline(), fresh.isOnline());
        EXPECT_EQ(contact.creationTime(), fresh.creationTime());
    }

    Contact contact = fullContact();
    SignalLog log(contact);
    // Source and target are one object here; the fields must survive that and nothing may be
    // reported.
    contact.updateFrom(contact);
    EXPECT_TRUE(log.seen.empty());
    EXPECT_EQ(contact.name(), "Ann Lee");
}

TEST(ImMyContact, NameIsFirstAndLastWithASpaceOnlyBetweenTwoParts)
{
    struct Case
    {
        char const* first;
        char const* last;
        char const* name;
    } const cases[] = {
        {"Ann", "", "Ann"},
        {"", "Lee", "Lee"},
        {"Ann", "Lee", "Ann Lee"},
        {"", "", ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "|" + c.last);
        // A new object for each row, so that parts of the row before can't show up in the name.
        MyContact me;
        me.setNames(QString::fromUtf8(c.first), QString::fromUtf8(c.last));
        EXPECT_EQ(me.contact()->name(), c.name);
        EXPECT_EQ(me.firstName(), c.first);
        EXPECT_EQ(me.lastName(), c.last);
    }
}

TEST(ImMyContact, KeepsOneContactAndRenamesItOnlyWhenTheNameChanges)
{
    MyContact me;
    ASSERT_TRUE(me.contact());
    EXPECT_EQ(me.contact()->id(), -1);
    EXPECT_FALSE(me.hasConfirmedEmail());
    auto const held = me.contact();
    // The spy counts from here on. The first call turns the empty name into "Ann Lee" and is
    // counted; the second repeats it, and the third joins "Ann Lee" and an empty part into the
    // same text.
    QSignalSpy renamed(held.get(), &Contact::nameChanged);

    me.setNames("Ann", "Lee");
    me.setNames("Ann", "Lee");
    // Other parts, same result: no rename either.
    me.setNames("Ann Lee", "");
    EXPECT_EQ(renamed.count(), 1);
    // Holders of the pointer keep seeing the current name, because renaming changes the object and
    // doesn't replace it.
    EXPECT_EQ(me.contact(), held);
    // The parts are taken over even when the joined name stays the same.
    EXPECT_EQ(me.firstName(), "Ann Lee");
}
