/*
 * Checks how Api, the remote control settings, hashes its key, serves defaults and writes its
 * values. An Api has no store object and the ID -1 until something is written; after that another
 * Api can load the same values by that ID, which is how the tests look past the cached ones. Since
 * that ID means nothing to a new process unless it is passed on, the restart test binds its object
 * to a name under the root instead. The tests in the suite Child run in child processes started by
 * the restart and unwritable store tests.
 */
#include "libcore/settings/build_values.h"
#include "libcore/settings/remote_control.h"
#include "tests/support/child_process.h"
#include "tests/support/stored_values.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstring>

using core::settings::Api;

namespace {

// The hashed access key is the credential clients present, so its form must match what other tools compute
// (checked against `printf %s TEXT | md5sum` over the Latin-1 bytes).
TEST(RemoteControlMd5, MatchesMd5OfLatin1Bytes)
{
    struct Case
    {
        QString text;
        char const* md5;
    };
    // The last text has three characters. In Latin-1 they are the three bytes E9 74 E9, whereas
    // UTF-8 would feed five bytes into the hash and give another digest.
    Case const cases[] = {
        {QString(), "d41d8cd98f00b204e9800998ecf8427e"},
        {QStringLiteral("abc"), "900150983cd24fb0d6963f7d28e17f72"},
        {QStringLiteral("Kq7mTzRb2LwXnPs"), "2db2b63117431d67620766fbc37ed05c"},
        // One byte per character (0xE9), not the two of UTF-8.
        {QString::fromUtf8("\xc3\xa9t\xc3\xa9"), "70b06e3087350c8c4fc3f13e741879f3"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(core::api::json::calculateMd5Hash(c.text), QString::fromLatin1(c.md5)) << c.md5;
}

TEST(RemoteControlApi, FreshObjectServesDefaultsWithoutAStoreObject)
{
    Api api;
    EXPECT_EQ(api.bindingAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(api.port(), 55500ul);
    EXPECT_FALSE(api.isServerStarted());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(api.hashedAccessKey()).hasMatch())
        << api.hashedAccessKey().toStdString();
    EXPECT_EQ(api.hashedAccessKey(), core::api::json::calculateMd5Hash(QStringLiteral(VZ_REMOTE_CONTROL_DEFAULT_KEY)));
    // The default key is a build value, so the fixed digest is compared only when the build uses
    // the key it belongs to. The check above holds for every key.
    if (std::strcmp(VZ_REMOTE_CONTROL_DEFAULT_KEY, "Kq7mTzRb2LwXnPs") == 0) {
        EXPECT_EQ(api.hashedAccessKey(), QStringLiteral("2db2b63117431d67620766fbc37ed05c"));
    }
    EXPECT_EQ(api.ID(), -1);
}

TEST(RemoteControlApi, UnchangedValuesAndUnpersistedFlagWriteNothing)
{
    // Each setter gets the value the object already has and returns without touching the store.
    // The second argument of setServerStarted decides about storing: with false the flag changes
    // in memory alone.
    Api api;
    api.setBindingAddress(QStringLiteral("127.0.0.1"));
    api.setPort(55500);
    api.setHashedAccessKey(api.hashedAccessKey());
    api.setServerStarted(true, false);
    EXPECT_TRUE(api.isServerStarted());
    // Nothing was written, so no store object was ever made.
    EXPECT_EQ(api.ID(), -1);
}

TEST(RemoteControlApi, SettersWriteAtOnceAndAnotherObjectLoadsThem)
{
    Api api;
    api.setBindingAddress(QStringLiteral("0.0.0.0"));
    // The first real change creates the store object and with it the ID that the readers below
    // load from.
    ASSERT_NE(api.ID(), -1);
    api.setPort(4455);
    api.setHashedAccessKey(QStringLiteral("ABCDEF"));
    api.setHashedAccessKey(QStringLiteral("abcdef")); // differs only in case: a change
    api.setServerStarted(true, true);

    Api reader;
    reader.load(api.ID());
    EXPECT_EQ(reader.bindingAddress(), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(reader.port(), 4455ul);
    EXPECT_EQ(reader.hashedAccessKey(), QStringLiteral("abcdef"));
    EXPECT_TRUE(reader.isServerStarted());

    // An unpersisted flag leaves the stored one alone.
    api.setServerStarted(false, false);
    // In memory api now says false, but the stored flag is still the true from before, and that is
    // what a new object loads.
    Api again;
    again.load(api.ID());
    EXPECT_TRUE(again.isServerStarted());
}

TEST(RemoteControlApi, PortKeepsItsLow32BitsThroughTheStore)
{
    struct Case
    {
        unsigned long requested;
        unsigned long kept;
    };
    // 3000000000 as a signed 32-bit number is -1294967296; widened with its sign it would come
    // back as 18446744072414584320. In the last case 0x100000000 is exactly bit 32, so cutting to
    // 32 bits leaves 8080, both in the getter and in the store.
    Case const cases[] = {
        {0ul, 0ul},
        {65535ul, 65535ul},
        {3000000000ul, 3000000000ul}, // above 2^31: must not come back sign-extended
        {0x100000000ul + 8080ul, 8080ul},
    };
    // The first port, 0, differs from the default 55500, so it is written and gives api an ID
    // before the first reader loads it.
    Api api;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.requested);
        api.setPort(c.requested);
        EXPECT_EQ(api.port(), c.kept);
        Api reader;
        reader.load(api.ID());
        EXPECT_EQ(reader.port(), c.kept);
    }
}

TEST(RemoteControlApi, LoadKeepsCachedValuesForMissingKeys)
{
    Api partial;
    partial.setPort(6000); // the only key of this store object

    // The flag is set before loading to show that a missing key leaves the current value alone: it
    // stays true instead of returning to the default false. The address, missing as well, stays at
    // its default.
    Api reader;
    reader.setServerStarted(true, false);
    reader.load(partial.ID());
    EXPECT_EQ(reader.port(), 6000ul);
    EXPECT_EQ(reader.bindingAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(reader.isServerStarted());
}

TEST(RemoteControlApi, SaveWritesAllFourOnlyWhenFull)
{
    Api source;
    source.setServerStarted(true, false);
    // save(false) creates the store object, and so an ID, but does not write the flag that was
    // changed in memory only.
    ASSERT_TRUE(source.save(false));
    int const id = source.ID();
    ASSERT_NE(id, -1);

    // The name given here does not matter, because load() points the probe at the object of
    // source. The probe then reads the store at each call and sees the later save too.
    test_support::StoredValues probe(QStringLiteral("unused"));
    probe.load(id);
    EXPECT_FALSE(probe.stored(QStringLiteral("api_is_started")).has_value());

    // A full save writes all four keys, including those that still have their default value.
    ASSERT_TRUE(source.save(true));
    for (char const* key : {"api_binding_address", "api_port", "api_access_key", "api_is_started"})
        EXPECT_TRUE(probe.stored(QString::fromLatin1(key)).has_value()) << key;

    Api reader;
    reader.load(id);
    EXPECT_TRUE(reader.isServerStarted());
    EXPECT_EQ(reader.hashedAccessKey(), source.hashedAccessKey());
}

TEST(RemoteControlRestart, SavedValuesSurviveANewProcess)
{
    // Both children get the same data folder, and the order matters: the first writes the values,
    // the second finds them there.
    test_support::TempFolder home;
    QString const dataHome = QString::fromStdString(home.str());
    test_support::runChild("ApiWrite", dataHome);
    test_support::runChild("ApiRead", dataHome);
}

TEST(RemoteControlUnwritableStore, FailedWritesKeepTheOldValues)
{
    test_support::TempFolder home;
    test_support::runChild("ApiUnwritableStore", QString::fromStdString(home.str()));
}

// The object is bound under the root child "api_test", so the second start finds it again.
class RootBoundApi : public Api
{
public:
    // A plain Api creates an object at its first write, known by its ID alone. Binding by name has
    // to happen before any setter or getter whose value should come from the shared object.
    void bind() { initFromRoot(QStringLiteral("api_test")); }
};

TEST(Child, DISABLED_ApiWrite)
{
    RootBoundApi api;
    api.bind();
    api.setBindingAddress(QStringLiteral("192.168.1.2"));
    api.setPort(55501);
    api.setHashedAccessKey(QStringLiteral("0123456789abcdef0123456789abcdef"));
    api.setServerStarted(true, true);
}

TEST(Child, DISABLED_ApiRead)
{
    RootBoundApi api;
    api.bind();
    EXPECT_EQ(api.bindingAddress(), QStringLiteral("192.168.1.2"));
    EXPECT_EQ(api.port(), 55501ul);
    EXPECT_EQ(api.hashedAccessKey(), QStringLiteral("0123456789abcdef0123456789abcdef"));
    EXPECT_TRUE(api.isServerStarted());
}

TEST(Child, DISABLED_ApiUnwritableStore)
{
    test_support::makeSettingsStoreUnopenable();
    Api api;
    // Kept before the setters run, to show that the refused write left the hash as it was. All the
    // new values differ from the old ones, so each setter really tries to write.
    QString const key = api.hashedAccessKey();
    api.setBindingAddress(QStringLiteral("0.0.0.0"));
    api.setPort(1);
    api.setHashedAccessKey(QStringLiteral("abc"));
    api.setServerStarted(true, true);
    EXPECT_EQ(api.bindingAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(api.port(), 55500ul);
    EXPECT_EQ(api.hashedAccessKey(), key);
    EXPECT_FALSE(api.isServerStarted());
    // Where a setter keeps the old value without a word, save() reports the failed write to its
    // caller.
    EXPECT_FALSE(api.save(true));
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
