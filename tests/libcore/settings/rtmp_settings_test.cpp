/*
 * Checks the broadcasting settings: the server list, the three service tokens, the lock on the
 * list and the way secrets are stored. Rtmp and ServerInfo are used as the program would use them,
 * while RawObject, SQL and the bytes of the settings file show what really reached the store or
 * imitate data of older stores. Servers live in store objects of their own and are recognised by
 * ID, so tests that change a list first read it back to get entries with IDs. Tests in one process
 * share one store and delete what they add. Restarts and a store that cannot be opened are tried
 * in child processes.
 */
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/misc/storage_location.h"
#include "libcore/settings/encoder.h"
#include "libcore/settings/rtmp.h"
#include "libcore/settings/rtmp_server_info.h"
#include "libcore/settings/secrets.h"
#include "libcore/settings/streaming_facebook.h"
#include "libcore/settings/streaming_twitch.h"
#include "libcore/settings/streaming_youtube.h"
#include "tests/libcore/settings/store_queries.h"
#include "tests/support/child_process.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/stored_values.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

using core::media::rtmp::ServerInfo;
using core::settings::Rtmp;

namespace {

using settings_test::objectExists;
using settings_test::sql;

// A store object seen without any group: what an older version or another program left in it.
using RawObject = test_support::StoredValues;

// A file that is missing or cannot be opened gives an empty array, so the search below treats an
// absent write-ahead log as one without a match.
QByteArray fileBytes(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether the clear text of a secret can be found in the settings file, its write-ahead log, or any stored value,
// in the encodings a value could carry it (UTF-8, and UTF-16 as QVariant streams texts).
bool storeHoldsClearText(QString const& secret)
{
    QByteArray const utf8 = secret.toUtf8();
    // Built by hand with the high byte first, the order QDataStream uses by default: the letter k
    // becomes 00 6B.
    QByteArray utf16;
    for (QChar const c : secret)
        utf16.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
    QString const path = core::misc::settingsPath();
    // In write-ahead mode SQLite puts recent changes into the -wal file before they reach the main
    // one, so looking at the main file alone could miss a value just written.
    for (QByteArray const& bytes : {fileBytes(path), fileBytes(path + "-wal")}) {
        if (bytes.contains(utf8) || bytes.contains(utf16))
            return true;
    }
    // A second look through the stored values themselves. SQLite may split a long value over
    // several pages, so its bytes need not lie next to each other in the file. Both search texts
    // go in as hexadecimal blob literals, which need no quoting.
    QString const found = sql(QStringLiteral("SELECT count(*) FROM value WHERE instr(data, X'%1') > 0 OR "
                                             "instr(data, X'%2') > 0;")
                                  .arg(QString::fromLatin1(utf8.toHex()), QString::fromLatin1(utf16.toHex())));
    // Any answer other than 0 counts as found, even an empty one, so a query that failed cannot
    // pass for proof that a secret is absent.
    return found != QStringLiteral("0");
}

// Each call builds new entries that have no store object yet. Only the second requires access and
// carries a login and password, so the three differ in more than their texts.
QList<ServerInfo> threeServers()
{
    return {ServerInfo(QStringLiteral("u1"), QStringLiteral("First"), QStringLiteral("rtmp://127.0.0.1/live"),
                       QStringLiteral("key-one"), false, QString(), QString()),
            ServerInfo(QStringLiteral("u2"), QStringLiteral("Second"), QStringLiteral("rtmp://127.0.0.1/app"),
                       QStringLiteral("key-two"), true, QStringLiteral("user"), QStringLiteral("pass-two")),
            ServerInfo(QStringLiteral("u3"), QStringLiteral("Third"), QStringLiteral("rtmp://localhost/x"),
                       QStringLiteral("key-three"), false, QString(), QString())};
}

// Compares field by field because == on ServerInfo looks at the uid alone. The store ID is left
// out, so a loaded entry can be compared with a newly built one.
void expectSameEntry(ServerInfo const& actual, ServerInfo const& expected)
{
    EXPECT_EQ(actual.uid, expected.uid);
    EXPECT_EQ(actual.name, expected.name);
    EXPECT_EQ(actual.url, expected.url);
    EXPECT_EQ(actual.streamKey, expected.streamKey);
    EXPECT_EQ(actual.isAccessRequired, expected.isAccessRequired);
    EXPECT_EQ(actual.login, expected.login);
    EXPECT_EQ(actual.password, expected.password);
}

// Runs first in this program, on the empty store the test wrapper gives it.
TEST(RtmpSettings, AFirstStartLinksThreeEmptyServiceObjects)
{
    Rtmp rtmp;
    RawObject raw(QStringLiteral("rtmp"));
    // The constructor makes one child object per service. They are there from the start, while
    // "servers" has no entries yet.
    EXPECT_EQ(
        sql(QStringLiteral("SELECT field_name FROM object WHERE parent_id = %1 ORDER BY field_name;").arg(raw.ID())),
        QStringLiteral("facebook_settings\ntwitch_settings\nyoutube_settings"));
    EXPECT_EQ(rtmp.getFacebookSettings()->ID(), raw.getObjectID(QStringLiteral("facebook_settings")));
    EXPECT_EQ(rtmp.getYoutubeSettings()->ID(), raw.getObjectID(QStringLiteral("youtube_settings")));
    EXPECT_EQ(rtmp.getTwitchSettings()->ID(), raw.getObjectID(QStringLiteral("twitch_settings")));
    EXPECT_EQ(rtmp.getFacebookSettings()->parent(), &rtmp);
    EXPECT_TRUE(raw.getObjectsID(QStringLiteral("servers")).isEmpty());
    EXPECT_TRUE(rtmp.servers().isEmpty());
    EXPECT_TRUE(rtmp.facebookToken().isEmpty());
    EXPECT_TRUE(rtmp.youtubeToken().isEmpty());
    EXPECT_TRUE(rtmp.twitchToken().isEmpty());
    EXPECT_FALSE(rtmp.isLock());
    EXPECT_EQ(rtmp.getEncoderSettings()->videoBitrate(), 2500u);
    // Nothing but structure was written.
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM value;")), QStringLiteral("0"));

    // A second start finds the same objects instead of making new ones.
    int const facebook = rtmp.getFacebookSettings()->ID();
    // A temporary second Rtmp loads from the same store; an equal ID shows that the link was found
    // and not made anew.
    EXPECT_EQ(Rtmp().getFacebookSettings()->ID(), facebook);
}

TEST(RtmpSettings, ConstantsForBroadcasting)
{
    EXPECT_EQ(Rtmp::defaultVideoBitrate(), 2500u);
    EXPECT_EQ(Rtmp::defaultMaxVideoBitrate(), 5000u);
    EXPECT_EQ(Rtmp::minValueVideoBitrate(), 100u);
    EXPECT_EQ(Rtmp::maxValueVideoBitrate(), 50000u);
    EXPECT_EQ(Rtmp::defaultSamplesQueueLengthS(), 15u);
}

// One row of the table for the three tokens. The members are reached through pointers, so a single
// test body covers every service; a new token needs one more row here.
struct TokenAccess
{
    // The name of the value inside the "rtmp" object, used to read or spoil it without going
    // through Rtmp.
    char const* key;
    QString (Rtmp::*get)() const;
    void (Rtmp::*set)(QString const&);
    void (Rtmp::*changed)();
};

TokenAccess const kTokens[] = {
    {"facebook_token", &Rtmp::facebookToken, &Rtmp::setFacebookToken, &Rtmp::facebookTokenChanged},
    {"youtube_token", &Rtmp::youtubeToken, &Rtmp::setYoutubeToken, &Rtmp::youtubeTokenChanged},
    {"twitch_token", &Rtmp::twitchToken, &Rtmp::setTwitchToken, &Rtmp::twitchTokenChanged},
};

TEST(RtmpSettings, TokensAreWrittenEveryTimeAndOnlyInProtectedForm)
{
    Rtmp rtmp;
    RawObject raw(QStringLiteral("rtmp"));
    for (auto const& t : kTokens) {
        SCOPED_TRACE(t.key);
        QString const key = QString::fromLatin1(t.key);
        // The key is part of the token, so no two tokens are alike and the search for clear text
        // cannot hit another one. The capital letters matter as well: toLower() below has to give
        // a different token.
        QString const token = QStringLiteral("EAAB-%1-8f3kQ").arg(key);
        QSignalSpy spy(&rtmp, t.changed);

        (rtmp.*t.set)(token);
        QByteArray const first = raw.getValue(key).toByteArray();
        (rtmp.*t.set)(token);
        QByteArray const second = raw.getValue(key).toByteArray();
        // The second call passed an equal token and still signalled. The token setters do not
        // compare with the old value, unlike lock() and unlock().
        EXPECT_EQ(spy.count(), 2);
        EXPECT_EQ((rtmp.*t.get)(), token);
        // Written again: a fresh nonce makes a new stored form of the same token.
        EXPECT_NE(first, second);
        // The stored bytes carry the recognisable protected form, and the search that follows
        // covers the file, its log and all values, not just this key.
        EXPECT_TRUE(core::settings::isProtectedSecret(second));
        EXPECT_FALSE(storeHoldsClearText(token));

        // Differing in case only is another token.
        (rtmp.*t.set)(token.toLower());
        EXPECT_EQ((rtmp.*t.get)(), token.toLower());
        EXPECT_EQ(spy.count(), 3);

        (rtmp.*t.set)(QString());
        // An empty token is how a token is removed: afterwards the getter returns an empty text.
        EXPECT_TRUE((rtmp.*t.get)().isEmpty());
    }
}

TEST(RtmpSettings, TokensOlderStoresKeptInTheClearAreStillRead)
{
    Rtmp rtmp;
    RawObject raw(QStringLiteral("rtmp"));
    for (auto const& t : kTokens) {
        SCOPED_TRACE(t.key);
        QString const key = QString::fromLatin1(t.key);
        // Read at each call: a token written on another path is seen at once.
        ASSERT_TRUE(raw.setValue(key, QStringLiteral("plain-%1").arg(key)));
        EXPECT_EQ((rtmp.*t.get)(), QStringLiteral("plain-%1").arg(key));

        // One character of a valid protected value is changed. Choosing B when an A stands there
        // and A otherwise guarantees a real change. The getter must then return nothing: the
        // damaged value must neither be decoded nor be handed out as an old clear text.
        QByteArray damaged = core::settings::protectSecret(QStringLiteral("whatever"));
        damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == 'A' ? 'B' : 'A';
        ASSERT_TRUE(raw.setValue(key, damaged));
        EXPECT_TRUE((rtmp.*t.get)().isEmpty());
        // Deleted so that the next test does not load a leftover token.
        raw.deleteValue(key);
    }
}

TEST(RtmpSettings, LockSignalsOnlyChangesAndGuardsTheServerList)
{
    Rtmp rtmp;
    QSignalSpy locked(&rtmp, &Rtmp::locked);
    QSignalSpy unlocked(&rtmp, &Rtmp::unlocked);
    QSignalSpy list(&rtmp, &Rtmp::listServerInfoChanged);

    // A new object is unlocked, so this changes nothing and sends no signal. lock() twice likewise
    // signals once.
    rtmp.unlock();
    EXPECT_EQ(unlocked.count(), 0);
    rtmp.lock();
    rtmp.lock();
    EXPECT_EQ(locked.count(), 1);
    EXPECT_TRUE(rtmp.isLock());

    // The number of objects is taken first to show that the refusal comes before any server is
    // saved, not halfway through the list.
    QString const before = sql(QStringLiteral("SELECT count(*) FROM object;"));
    try {
        rtmp.setServers(threeServers());
        // Reached only if setServers returned; without this line a missing exception would go
        // unnoticed.
        ADD_FAILURE() << "setServers while locked did not throw";
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "Error logic");
    }
    EXPECT_TRUE(rtmp.servers().isEmpty());
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM object;")), before);

    rtmp.unlock();
    rtmp.unlock();
    EXPECT_EQ(unlocked.count(), 1);
    EXPECT_FALSE(rtmp.isLock());
    // The lock lives in memory only.
    rtmp.lock();
    EXPECT_FALSE(Rtmp().isLock());
}

TEST(RtmpSettings, ReplacingTheListDeletesOnlyTheDroppedServers)
{
    Rtmp rtmp;
    QSignalSpy list(&rtmp, &Rtmp::listServerInfoChanged);
    rtmp.setServers(threeServers());
    ASSERT_EQ(list.count(), 1);
    // The entries handed in had no store objects. The list is read back because these copies carry
    // the IDs given on saving, and the next call needs them.
    QList<ServerInfo> const saved = rtmp.servers();
    ASSERT_EQ(saved.size(), 3);
    for (auto const& server : saved)
        EXPECT_TRUE(objectExists(server.ID())) << server.ID();

    // The entry comes with its ID, so its object is kept and reused. The first and third servers
    // are not in the new list, and their objects are deleted from the store, not just unlinked.
    rtmp.setServers({saved[1]});
    EXPECT_EQ(list.count(), 2);
    EXPECT_FALSE(objectExists(saved[0].ID()));
    EXPECT_FALSE(objectExists(saved[2].ID()));
    ASSERT_EQ(rtmp.servers().size(), 1);
    EXPECT_EQ(rtmp.servers()[0].ID(), saved[1].ID());

    // A newly loaded group shows that the stored list itself shrank to one entry, and that the
    // kept server lost none of its fields when the others were deleted.
    Rtmp reloaded;
    ASSERT_EQ(reloaded.servers().size(), 1);
    EXPECT_EQ(reloaded.servers()[0].ID(), saved[1].ID());
    expectSameEntry(reloaded.servers()[0], threeServers()[1]);
    rtmp.setServers({});
    EXPECT_FALSE(objectExists(saved[1].ID()));
}

TEST(RtmpSettings, AChangeOfPasswordOrUrlInCaseOnlyIsStored)
{
    Rtmp rtmp;
    ServerInfo server(QStringLiteral("case"), QStringLiteral("Case"), QStringLiteral("rtmp://Host/App"),
                      QStringLiteral("Key"), true, QStringLiteral("Login"), QStringLiteral("Secret"));
    rtmp.setServers({server});
    // Read back for its ID, so the changed entry updates the same server.
    server = rtmp.servers()[0];
    server.url = server.url.toLower();
    server.password = server.password.toLower();
    server.streamKey = server.streamKey.toLower();
    // The old and the new entry have the same uid and are therefore equal under ==. The change is
    // stored all the same: setServers must not use that comparison to decide that there is nothing
    // to write.
    rtmp.setServers({server});
    // value(0) gives a default entry when the list is empty, so a lost server shows up as failed
    // comparisons and not as an access out of range.
    expectSameEntry(Rtmp().servers().value(0), server);
    rtmp.setServers({});
}

TEST(RtmpSettings, AStoredListWithAGapLoadsInIndexOrder)
{
    QList<int> ids;
    for (QString const& uid : {QStringLiteral("g0"), QStringLiteral("g2"), QStringLiteral("g3")}) {
        ServerInfo server(uid, uid.toUpper(), QString(), QString(), false, QString(), QString());
        // Saved one by one without a list, which gives three objects with IDs that no "servers"
        // entry points to yet.
        ASSERT_TRUE(server.save(true));
        ids << server.ID();
    }
    RawObject raw(QStringLiteral("rtmp"));
    // Stored out of creation order, with index 1 missing.
    ASSERT_TRUE(raw.setObjectsID(QStringLiteral("servers"), {ids[2], -1, ids[0], ids[1]}, false));

    // Index 0 holds g3, index 1 nothing, index 2 g0 and index 3 g2. Loading must step over the gap
    // instead of ending there, and must follow the indices, not the order in which the objects
    // were created.
    Rtmp rtmp;
    QStringList uids;
    for (auto const& server : rtmp.servers())
        uids << server.uid;
    EXPECT_EQ(uids, (QStringList{QStringLiteral("g3"), QStringLiteral("g0"), QStringLiteral("g2")}));
    rtmp.setServers({});
}

TEST(RtmpServerInfo, SecretsOfOlderStoresAreReadAndStoredProtectedOnTheNextSave)
{
    struct Case
    {
        char const* what;
        QVariant streamKey; // missing when invalid
        QVariant password;
        QString expectedKey;
        QString expectedPassword;
    };
    // The old form of a key is its bytes in hexadecimal: 6b c3a4 79 is read as UTF-8 and gives
    // "käy". 61 62 63 00 64 ends at the zero byte, which leaves "abc". In "zz4142" fromHex skips
    // the two letters that are no hex digits, so 41 42 remains and gives "AB". Old passwords were
    // plain texts.
    Case const cases[] = {
        {"hex key, clear password", QByteArray("6cdc2812f08148d9f9"), QStringLiteral("pa55"), "live_abc1", "pa55"},
        {"key ends at a NUL", QByteArray("6162630064656667"), QStringLiteral("x"), "abc", "x"},
        {"not hexadecimal", QByteArray("zz4142"), QString(), QString::fromUtf8(QByteArray::fromHex("zz4142")), ""},
        {"UTF-8 key", QByteArray("6bc3a479"), QStringLiteral("pässwörd"), QStringLiteral("käy"),
         QStringLiteral("pässwörd")},
        {"nothing stored", QVariant(), QVariant(), "", ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // Builds the old entry by hand as an object of its own, since a ServerInfo would already
        // write the secrets in the protected form.
        RawObject old;
        old.initIntoSettings();
        old.setValue(QStringLiteral("uid"), QStringLiteral("legacy"));
        old.setValue(QStringLiteral("name"), QStringLiteral("Legacy"));
        old.setValue(QStringLiteral("is_access_required"), true);
        // An invalid QVariant stands for a key that is missing altogether; such a secret loads as
        // an empty text.
        if (c.streamKey.isValid())
            old.setValue(QStringLiteral("stream_key"), c.streamKey);
        if (c.password.isValid())
            old.setValue(QStringLiteral("password"), c.password);

        ServerInfo server;
        server.load(old.ID());
        EXPECT_EQ(server.uid, QStringLiteral("legacy"));
        EXPECT_TRUE(server.isAccessRequired);
        EXPECT_EQ(server.streamKey, c.expectedKey);
        EXPECT_EQ(server.password, c.expectedPassword);

        ASSERT_TRUE(server.save(true));
        // Saving updates the loaded object in place, so old can be used below to look at the new
        // form of the same values.
        EXPECT_EQ(server.ID(), old.ID());
        for (char const* key : {"stream_key", "password"}) {
            QVariant const stored = old.getValue(QString::fromLatin1(key));
            // The type is checked too: an old password was stored as text and must now be a byte
            // array. An empty array is allowed as it is, and only one with content has to carry
            // the protected form.
            EXPECT_EQ(stored.userType(), QMetaType::QByteArray) << key;
            if (!stored.toByteArray().isEmpty()) {
                EXPECT_TRUE(core::settings::isProtectedSecret(stored.toByteArray())) << key;
            }
        }
        // Loads once more, this time from the protected form, to show that the conversion kept
        // every field.
        ServerInfo again;
        again.load(old.ID());
        expectSameEntry(again, server);
        core::AppSettingsObject::deleteObjects({old.ID()});
    }
}

TEST(RtmpServerInfo, SecretsNeverReachTheStoreInTheClear)
{
    ServerInfo server(QStringLiteral("clear"), QStringLiteral("Clear"), QStringLiteral("rtmp://127.0.0.1/live"),
                      QStringLiteral("sk_live_7Q2mZpX9"), true, QStringLiteral("publisher"),
                      QStringLiteral("hunter2-Pw9"));
    EXPECT_TRUE(server.saveToSettings(false)); // nothing at all, not even an object
    EXPECT_EQ(server.ID(), -1);
    ASSERT_TRUE(server.save(true));
    // Finding nothing proves something only if the search is able to find a text. The login,
    // stored by the same save, is looked up below for that reason as well.
    EXPECT_FALSE(storeHoldsClearText(QStringLiteral("sk_live_7Q2mZpX9")));
    EXPECT_FALSE(storeHoldsClearText(QStringLiteral("hunter2-Pw9")));
    // The other fields are no secrets and stay readable.
    EXPECT_TRUE(storeHoldsClearText(QStringLiteral("publisher")));

    ServerInfo loaded;
    loaded.load(server.ID());
    expectSameEntry(loaded, server);
    core::AppSettingsObject::deleteObjects({server.ID()});
}

// A store that cannot be opened refuses every write; no setter may then pretend the value was kept.
TEST(RtmpServerInfo, EqualityIsTheUidInAnyCaseWhileTheOrderTellsEveryStringApart)
{
    // The defaults let each case below name just the field in which it differs from base.
    auto entry = [](QString uid, QString name, QString url = QStringLiteral("rtmp://h/app"),
                    QString key = QStringLiteral("k"), QString login = QStringLiteral("l"),
                    QString password = QStringLiteral("p"),
                    bool access = false) { return ServerInfo(uid, name, url, key, access, login, password); };
    ServerInfo const base = entry("ab", "c");
    struct Case
    {
        char const* what;
        ServerInfo other;
        bool equal;   // by ==
        bool sameKey; // neither is before the other under <
    };
    // The two relations answer different questions. == asks whether two entries are the same
    // server and ignores the other fields and the case of the uid. < compares the strings one by
    // one, so "AB" and "ab" are equal and yet two keys. The access flag counts for neither, which
    // makes the last case the same key as base.
    Case const cases[] = {
        {"the same entry", entry("ab", "c"), true, true},
        {"uid in other letter case", entry("AB", "c"), true, false},
        // Joined, "ab" + "c" and "a" + "bc" are one string; as keys they are two entries.
        {"the name's letters moved into the uid", entry("a", "bc"), false, false},
        {"only the stream key differs", entry("ab", "c", "rtmp://h/app", "k2"), true, false},
        {"only the password differs", entry("ab", "c", "rtmp://h/app", "k", "l", "p2"), true, false},
        {"the key's letters moved into the URL", entry("ab", "c", "rtmp://h/appk", ""), true, false},
        {"only the access flag differs", entry("ab", "c", "rtmp://h/app", "k", "l", "p", true), true, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(base == c.other, c.equal);
        EXPECT_EQ(base != c.other, !c.equal);
        EXPECT_EQ(c.other == base, c.equal);
        bool const before = base < c.other;
        bool const after = c.other < base;
        // No two entries may each come before the other; a std::map depends on that.
        EXPECT_FALSE(before && after);
        EXPECT_EQ(!before && !after, c.sameKey);
    }

    // As a map key every different entry keeps its own slot, and the order is the uid's first.
    std::map<ServerInfo, int> keys;
    // Seven cases go in and six keys come out, because the first and the last differ only in the
    // access flag and share a slot.
    for (auto const& c : cases)
        ++keys[c.other];
    EXPECT_EQ(keys.size(), 6u);
    EXPECT_EQ(keys.begin()->first.uid, QStringLiteral("AB")); // 'A' is below 'a' in UTF-16
}

TEST(RtmpSettings, ASetterWhoseWriteFailsReportsNothing)
{
    // The child gets its own data folder, so this program's store still opens for the tests that
    // follow.
    test_support::TempFolder dataHome;
    test_support::runChild("RtmpChild.DISABLED_SettersOnAStoreThatCannotOpen", QString::fromStdString(dataHome.str()));
}

TEST(RtmpChild, DISABLED_SettersOnAStoreThatCannotOpen)
{
    // Comes before the first Rtmp, which would otherwise get a store that opens.
    ASSERT_NO_FATAL_FAILURE(test_support::makeSettingsStoreUnopenable());

    Rtmp rtmp;
    QSignalSpy list(&rtmp, &Rtmp::listServerInfoChanged);
    QSignalSpy facebook(&rtmp, &Rtmp::facebookTokenChanged);
    QSignalSpy youtube(&rtmp, &Rtmp::youtubeTokenChanged);
    QSignalSpy twitch(&rtmp, &Rtmp::twitchTokenChanged);
    QSignalSpy video(rtmp.getEncoderSettings(), &core::settings::Encoder::videoBitrateChanged);

    // The list is not locked here, so a call that fails on the store does not throw; it leaves the
    // list as it was and stays silent.
    rtmp.setServers(threeServers());
    rtmp.setFacebookToken(QStringLiteral("a"));
    rtmp.setYoutubeToken(QStringLiteral("b"));
    rtmp.setTwitchToken(QStringLiteral("c"));
    rtmp.getEncoderSettings()->setVideoBitrate(9000);

    for (auto* spy : {&list, &facebook, &youtube, &twitch, &video})
        EXPECT_EQ(spy->count(), 0);
    EXPECT_TRUE(rtmp.servers().isEmpty());
    EXPECT_TRUE(rtmp.facebookToken().isEmpty());
    EXPECT_EQ(rtmp.getEncoderSettings()->videoBitrate(), 2500u);
    // The lock needs no store.
    rtmp.lock();
    EXPECT_TRUE(rtmp.isLock());
}

// A later start of the program reads what this one wrote. Runs last: once another process has opened and closed
// the file, this process's later writes are not seen by outside readers until it closes the store itself, and
// the checks above look at the file from outside.
TEST(RtmpRestart, ValuesSurviveARestart)
{
    // The suite has its own name for the sake of the order. GoogleTest runs suites in the order in
    // which they first appear and finishes one before the next, so as part of RtmpSettings this
    // test would run before those of RtmpServerInfo.
    Rtmp rtmp;
    rtmp.setServers(threeServers());
    rtmp.setFacebookToken(QStringLiteral("fb-token"));
    rtmp.setYoutubeToken(QStringLiteral("yt-token"));
    rtmp.setTwitchToken(QStringLiteral("tw-token"));
    rtmp.getEncoderSettings()->setVideoBitrate(8000);
    rtmp.getTwitchSettings()->setTitle(QStringLiteral("Tonight"));
    // Locked on purpose before the child starts: the child expects an unlocked list and so shows
    // that the lock is not stored.
    rtmp.lock();
    // rtmp is still alive here, so the child sees what the setters wrote at once and not something
    // saved on destruction. The ID is passed along because the store chose it; the other expected
    // values are known to both tests.
    test_support::runChild("RtmpChild.DISABLED_ReadsWhatTheParentWrote",
                           {{QStringLiteral("VZ_EXPECT_FIRST_ID"), QString::number(rtmp.servers()[0].ID())}});
}

TEST(RtmpChild, DISABLED_ReadsWhatTheParentWrote)
{
    Rtmp rtmp;
    QList<ServerInfo> const servers = rtmp.servers();
    QList<ServerInfo> const expected = threeServers();
    // An ASSERT, because the loop below uses one index for both lists.
    ASSERT_EQ(servers.size(), expected.size());
    for (int i = 0; i < servers.size(); ++i)
        expectSameEntry(servers[i], expected[i]);
    // The server is still the same store object after the restart, not a copy saved under a new
    // ID.
    EXPECT_EQ(servers[0].ID(), qEnvironmentVariable("VZ_EXPECT_FIRST_ID").toInt());
    EXPECT_EQ(rtmp.facebookToken(), QStringLiteral("fb-token"));
    EXPECT_EQ(rtmp.youtubeToken(), QStringLiteral("yt-token"));
    EXPECT_EQ(rtmp.twitchToken(), QStringLiteral("tw-token"));
    EXPECT_EQ(rtmp.getEncoderSettings()->videoBitrate(), 8000u);
    // The stored bitrate was loaded into an encoder that has the broadcasting limits, whose lower
    // end is 100.
    EXPECT_EQ(rtmp.getEncoderSettings()->minValueVideoBitrate(), 100u);
    EXPECT_EQ(rtmp.getTwitchSettings()->title(), QStringLiteral("Tonight"));
    EXPECT_FALSE(rtmp.isLock());
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
