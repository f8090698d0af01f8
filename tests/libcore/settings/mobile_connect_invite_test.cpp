#include "libcore/feature/feature_manager.h"
#include "libcore/misc/helpers/string_conversions.h"
#include "libcore/settings/mobile_connect.h"
#include "tests/libcore/settings/native_settings.h"
#include "tests/support/child_process.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using core::settings::MobileConnect;

namespace {

using settings_test::nativeSettings;

QString const kMobileConnectPrefix = QStringLiteral("/core/settings/mobile_connect/");

void storeInviteValue(QString const& key, QVariant const& value)
{
    auto s = nativeSettings();
    s->setValue(kMobileConnectPrefix + key, value);
    s->sync();
}

QVariant storedInviteValue(QString const& key)
{
    return nativeSettings()->value(kMobileConnectPrefix + key);
}

class MobileConnectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto s = nativeSettings();
        s->remove(QStringLiteral("core/settings/mobile_connect"));
        s->sync();
    }
};

QString isoIn(qint64 seconds)
{
    return QDateTime::currentDateTimeUtc().addSecs(seconds).toString(Qt::ISODate);
}

TEST_F(MobileConnectTest, NothingStoredIsNeverValid)
{
    MobileConnect invite;
    EXPECT_EQ(invite.inviteGuid(), QStringLiteral("true"));
    EXPECT_EQ(invite.expirationDate(), QStringLiteral("true"));
    EXPECT_EQ(invite.expirationTimeSeconds(), 0);
    EXPECT_FALSE(invite.isValid());
    // Reading wrote nothing.
    EXPECT_FALSE(nativeSettings()->contains(kMobileConnectPrefix + QStringLiteral("invite_guid")));
}

TEST_F(MobileConnectTest, ExpirationIsCountedInUtc)
{
    QDateTime const inAMinute = QDateTime::currentDateTimeUtc().addSecs(60);
    struct Case
    {
        char const* name;
        QString guid;
        QString expiration;
        qint64 low;
        qint64 high;
        bool valid;
    };
    Case const cases[] = {
        {"a minute ahead", QStringLiteral("g-1"), isoIn(60), 58, 60, true},
        {"a second past", QStringLiteral("g-1"), isoIn(-1), -3, -1, false},
        {"an hour past", QStringLiteral("g-1"), isoIn(-3600), -3602, -3600, false},
        {"offset +05:00", QStringLiteral("g-1"), inAMinute.toOffsetFromUtc(5 * 3600).toString(Qt::ISODate), 58, 60,
         true},
        {"offset -08:30", QStringLiteral("g-1"), inAMinute.toOffsetFromUtc(-(8 * 3600 + 1800)).toString(Qt::ISODate),
         58, 60, true},
        // The same wall-clock time with an offset that puts it in the past.
        {"wall clock of a minute ahead at +05:00", QStringLiteral("g-1"),
         inAMinute.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral("+05:00"), -5 * 3600 + 58,
         -5 * 3600 + 60, false},
        {"local time without zone", QStringLiteral("g-1"),
         inAMinute.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), 58, 60, true},
        {"empty guid", QString(), isoIn(60), 58, 60, false},
        {"empty guid text", QStringLiteral(""), isoIn(600), 598, 600, false},
        {"not a date", QStringLiteral("g-1"), QStringLiteral("tomorrow"), 0, 0, false},
        {"empty date", QStringLiteral("g-1"), QString(), 0, 0, false},
        {"impossible date", QStringLiteral("g-1"), QStringLiteral("2030-02-30T10:00:00Z"), 0, 0, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        storeInviteValue(QStringLiteral("invite_guid"), c.guid);
        storeInviteValue(QStringLiteral("expiration_date"), c.expiration);
        MobileConnect invite;
        EXPECT_EQ(invite.inviteGuid(), c.guid);
        EXPECT_EQ(invite.expirationDate(), c.expiration);
        qint64 const seconds = invite.expirationTimeSeconds();
        EXPECT_GE(seconds, c.low);
        EXPECT_LE(seconds, c.high);
        EXPECT_EQ(invite.isValid(), c.valid);
    }
}

TEST_F(MobileConnectTest, SettersSignalEachChangedText)
{
    MobileConnect invite;
    QSignalSpy changes(&invite, &MobileConnect::inviteGuidChanged);

    invite.setInviteGuid(QStringLiteral("abc-DEF"));
    invite.setExpirationDate(isoIn(120));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_TRUE(invite.isValid());
    EXPECT_EQ(storedInviteValue(QStringLiteral("invite_guid")), QVariant(QStringLiteral("abc-DEF")));

    invite.setInviteGuid(QStringLiteral("abc-DEF"));
    invite.setExpirationDate(invite.expirationDate());
    EXPECT_EQ(changes.count(), 2);

    invite.setInviteGuid(QStringLiteral("ABC-def")); // case alone is a change
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(storedInviteValue(QStringLiteral("invite_guid")), QVariant(QStringLiteral("ABC-def")));

    // The invite-token listener clears both texts: one signal per text.
    invite.setExpirationDate(QString());
    invite.setInviteGuid(QString());
    EXPECT_EQ(changes.count(), 5);
    EXPECT_FALSE(invite.isValid());
    EXPECT_EQ(invite.expirationTimeSeconds(), 0);
    EXPECT_EQ(MobileConnect().inviteGuid(), QString());
}

TEST_F(MobileConnectTest, ValuesAreReadOnlyAtConstruction)
{
    MobileConnect invite;
    storeInviteValue(QStringLiteral("invite_guid"), QStringLiteral("written elsewhere"));
    EXPECT_EQ(invite.inviteGuid(), QStringLiteral("true"));
    EXPECT_EQ(MobileConnect().inviteGuid(), QStringLiteral("written elsewhere"));
}

constexpr char kInviteChildEnv[] = "VZ_MOBILE_CONNECT_CHILD";

void runInviteChild(char const* test, std::vector<std::pair<QString, QString>> environment = {})
{
    environment.emplace_back(QString::fromLatin1(kInviteChildEnv), QStringLiteral("1"));
    test_support::runChild(test, environment);
}

TEST_F(MobileConnectTest, InviteSurvivesARestart)
{
    {
        MobileConnect invite;
        invite.setInviteGuid(QStringLiteral("7f1c-guid"));
        invite.setExpirationDate(QStringLiteral("2091-05-04T03:02:01Z"));
    }
    runInviteChild("MobileConnectChild.DISABLED_ReadsTheInvite");
}

TEST(MobileConnectChild, DISABLED_ReadsTheInvite)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty(kInviteChildEnv));
    MobileConnect invite;
    EXPECT_EQ(invite.inviteGuid(), QStringLiteral("7f1c-guid"));
    EXPECT_EQ(invite.expirationDate(), QStringLiteral("2091-05-04T03:02:01Z"));
    EXPECT_TRUE(invite.isValid());
}

TEST_F(MobileConnectTest, RefusedWriteChangesNothing)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    // A file where the company's settings folder belongs: the native settings cannot be written.
    QFile blocker(config.filePath(core::misc::helpers::wtoq(core::feature::manager()->companyNameSystem())));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    runInviteChild("MobileConnectChild.DISABLED_CannotWrite", {{QStringLiteral("XDG_CONFIG_HOME"), config.path()}});
}

TEST(MobileConnectChild, DISABLED_CannotWrite)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty(kInviteChildEnv));
    MobileConnect invite;
    QSignalSpy changes(&invite, &MobileConnect::inviteGuidChanged);
    invite.setInviteGuid(QStringLiteral("lost"));
    invite.setExpirationDate(isoIn(60));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(invite.inviteGuid(), QStringLiteral("true"));
    EXPECT_EQ(invite.expirationDate(), QStringLiteral("true"));
    EXPECT_FALSE(invite.isValid());
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
