/*
 * Checks the Youtube, Facebook and Twitch settings groups: their defaults, what their setters
 * write and signal, how odd stored values load, and what reset and save do. A group is bound to a
 * store object first; a Probe opened on the group's ID then works on the raw values of that object
 * without the group knowing. This lets a test plant a value and reload, or prove that a setter
 * wrote nothing. Each group bound by bindFresh gets a new object, so tests in one process stay
 * apart. Restarts and a store that cannot be opened are covered by child processes, which run the
 * DISABLED_ tests by name.
 */
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/misc/storage_location.h"
#include "libcore/settings/streaming_facebook.h"
#include "libcore/settings/streaming_twitch.h"
#include "libcore/settings/streaming_youtube.h"
#include "tests/support/child_process.h"
#include "tests/support/stored_values.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using core::network::web::api::YoutubeMadeForKids;
using core::network::web::api::YoutubePrivacy;
using core::network::web::api::facebook::Privacy;
using core::network::web::api::facebook::StreamDestination;
using core::network::web::api::facebook::StreamDestinationType;
using core::settings::rtmp::Facebook;
using core::settings::rtmp::Twitch;
using core::settings::rtmp::Youtube;

namespace {

// Reads and writes the raw values of a store object, beside the group that owns it.
struct Probe : test_support::StoredValues
{
    using StoredValues::StoredValues;
    // Tells a missing value from one stored as empty text, a difference that the reset of Twitch
    // depends on.
    bool has(QString const& key) const { return stored(key).has_value(); }
    QVariant raw(QString const& key) const { return getValue(key); }
};

// Only ever counts up, so no object is handed out twice within one process.
int nextNode = 0;

// Every test gets objects of its own below the root, so tests do not see each other's values.
template <typename Group> void bindFresh(Group& group)
{
    // The number is raised before use: the first group bound gets "streaming_test" / "1", the next
    // one "2". Groups of different services never share an object here either.
    group.initFromRootTree({QStringLiteral("streaming_test"), QString::number(++nextNode)});
    // A bound group has an ID of 0 or more, which the probes and reloaded() need to find the same
    // object.
    ASSERT_GE(group.ID(), 0);
}

// The same store object as another group sees it after a new load.
template <typename Group> std::unique_ptr<Group> reloaded(Group const& group)
{
    // The new group is given nothing but the ID, so whatever it reports comes from the store or
    // from its defaults, never from the members of the first group.
    auto other = std::make_unique<Group>();
    other->load(group.ID());
    return other;
}

TEST(StreamingServices, DefaultsUnboundAndOnEmptyObjects)
{
    // Both rounds expect the same results: binding to an object without values must not replace a
    // default with an empty or zero value. Low latency, for example, has to stay true although its
    // key is missing.
    for (bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "empty store object" : "unbound");
        Youtube youtube;
        Facebook facebook;
        Twitch twitch;
        if (bound) {
            bindFresh(youtube);
            bindFresh(facebook);
            bindFresh(twitch);
        }
        EXPECT_EQ(youtube.title(), QString());
        EXPECT_EQ(youtube.description(), QString());
        EXPECT_EQ(youtube.privacy(), YoutubePrivacy::Public);
        // The default category is the text "-1", not an empty text.
        EXPECT_EQ(youtube.videoCategoryId(), QStringLiteral("-1"));
        EXPECT_EQ(youtube.madeForKids(), YoutubeMadeForKids::NotSpecified);
        EXPECT_EQ(youtube.thumbnailFilename(), QString());
        EXPECT_TRUE(youtube.isLowLatency());
        EXPECT_TRUE(youtube.isDVREnabled());
        EXPECT_TRUE(youtube.isEmbeddingAllowed());

        EXPECT_EQ(facebook.streamTitle(), QString());
        EXPECT_EQ(facebook.streamDescription(), QString());
        EXPECT_EQ(facebook.privacy(), Privacy::Everyone);
        EXPECT_EQ(facebook.currentDestinationType(), StreamDestinationType::Timeline);
        EXPECT_EQ(facebook.currentDestination(), StreamDestination{});

        // Twitch is checked for null and not just for empty, because a null text is how this group
        // shows that a value was never set.
        EXPECT_TRUE(twitch.title().isNull());
        EXPECT_TRUE(twitch.game().isNull());
        EXPECT_TRUE(twitch.getServerName().isNull());
        EXPECT_TRUE(twitch.getServerUrl().isNull());
    }
}

// One row per simple value: set a new value (a case-only change counts), set it again, read it back stored.
struct ServiceSetterCase
{
    // The beginning of the name also picks the group whose signal is watched: "youtube",
    // "facebook", and anything else means Twitch. A new row has to follow this.
    char const* name;
    // The raw key in the store. The test plants a marker under it, so a wrong key would fail the
    // check made after the first write.
    char const* key;
    std::function<void(Youtube&, Facebook&, Twitch&, int)> set; // int: 0 first value, 1 case-changed value
    // Takes all three groups, like set, so that one table can serve them; each row uses the one it
    // is about and leaves the others unnamed.
    std::function<QVariant(Youtube&, Facebook&, Twitch&)> get;
    // Text made by SIGNAL(), so argument types must be spelled with their full namespaces as the
    // signal declares them. A mismatch is found at run time by spy.isValid().
    char const* signal;
    // Must differ from the default, or the first set would be no change and give no signal. The
    // switches default to true, so their rows begin with false.
    QVariant first;
    // Must differ from first. Most text rows differ in case alone, which fails if a setter ever
    // compares without regard to case.
    QVariant second;
};

TEST(StreamingServices, SettersWriteOnceAndSignalOnlyChanges)
{
    ServiceSetterCase const cases[] = {
        {"youtube title", "youtube_stream_title",
         [](Youtube& y, Facebook&, Twitch&, int i) { y.setTitle(i ? "my Stream" : "My Stream"); },
         [](Youtube& y, Facebook&, Twitch&) { return QVariant(y.title()); }, SIGNAL(titleChanged(QString)), "My Stream",
         "my Stream"},
        {"youtube description", "youtube_stream_description",
         [](Youtube& y, Facebook&, Twitch&, int i) { y.setDescription(i ? "ABOUT" : "about"); },
         [](Youtube& y, Facebook&, Twitch&) { return QVariant(y.description()); }, SIGNAL(descriptionChanged(QString)),
         "about", "ABOUT"},
        {"youtube category", "youtube_stream_video_category_id",
         [](Youtube& y, Facebook&, Twitch&, int i) { y.setVideoCategoryId(i ? "20" : "10"); },
         [](Youtube& y, Facebook&, Twitch&) { return QVariant(y.videoCategoryId()); },
         SIGNAL(videoCategoryIdChanged(QString)), "10", "20"},
        {"youtube thumbnail", "youtube_stream_thumbnail_filename",
         [](Youtube& y, Facebook&, Twitch&, int i) { y.setThumbnailFilename(i ? "/tmp/A.png" : "/tmp/a.png"); },
         [](Youtube& y, Facebook&, Twitch&) { return QVariant(y.thumbnailFilename()); },
         SIGNAL(thumbnailFilenameChanged(QString)), "/tmp/a.png", "/tmp/A.png"},
        {"youtube low latency", "youtube_stream_low_latency",
         [](Youtube& y, Facebook&, Twitch&, int i) { y.setLowLatency(i); },
         [](Youtube& y, Facebook&, Twitch&) { return QVariant(y.isLowLatency()); }, SIGNAL(lowLatencyChanged(bool)),
         false, true},
        {"youtube dvr", "youtube_stream_enable_dvr", [](Youtube& y, Facebook&, Twitch&, int i) { y.setEnableDVR(i); },
         [](Youtube& y, Facebook&, Twitch&) { return QVariant(y.isDVREnabled()); }, SIGNAL(enableDVRChanged(bool)),
         false, true},
        {"youtube embedding", "youtube_stream_allow_embedding",
         [](Youtube& y, Facebook&, Twitch&, int i) { y.setAllowEmbedding(i); },
         [](Youtube& y, Facebook&, Twitch&) { return QVariant(y.isEmbeddingAllowed()); },
         SIGNAL(allowEmbeddingChanged(bool)), false, true},
        {"youtube privacy", "youtube_stream_privacy",
         [](Youtube& y, Facebook&, Twitch&, int i) {
             // Public is the default, so both rounds use the other two values.
             y.setPrivacy(i ? YoutubePrivacy::Unlisted : YoutubePrivacy::Private);
         },
         [](Youtube& y, Facebook&, Twitch&) { return QVariant::fromValue(y.privacy()); },
         SIGNAL(privacyChanged(core::network::web::api::YoutubePrivacy)), QVariant::fromValue(YoutubePrivacy::Private),
         QVariant::fromValue(YoutubePrivacy::Unlisted)},
        {"youtube made for kids", "youtube_stream_made_for_kids",
         [](Youtube& y, Facebook&, Twitch&, int i) {
             // NotSpecified is the default and would not count as a change in the first round.
             y.setMadeForKids(i ? YoutubeMadeForKids::NotMadeForKids : YoutubeMadeForKids::MadeForKids);
         },
         [](Youtube& y, Facebook&, Twitch&) { return QVariant::fromValue(y.madeForKids()); },
         SIGNAL(madeForKidsChanged(core::network::web::api::YoutubeMadeForKids)),
         QVariant::fromValue(YoutubeMadeForKids::MadeForKids), QVariant::fromValue(YoutubeMadeForKids::NotMadeForKids)},
        {"facebook title", "facebook_stream_title",
         [](Youtube&, Facebook& f, Twitch&, int i) { f.setStreamTitle(i ? "LIVE" : "Live"); },
         [](Youtube&, Facebook& f, Twitch&) { return QVariant(f.streamTitle()); }, SIGNAL(streamTitleChanged(QString)),
         "Live", "LIVE"},
        {"facebook description", "facebook_stream_description",
         [](Youtube&, Facebook& f, Twitch&, int i) { f.setStreamDescription(i ? "Tonight" : "tonight"); },
         [](Youtube&, Facebook& f, Twitch&) { return QVariant(f.streamDescription()); },
         SIGNAL(descriptionChanged(QString)), "tonight", "Tonight"},
        {"facebook privacy", "privacy",
         [](Youtube&, Facebook& f, Twitch&, int i) { f.setPrivacy(i ? Privacy::Self : Privacy::FriendsOfFriends); },
         [](Youtube&, Facebook& f, Twitch&) { return QVariant::fromValue(f.privacy()); },
         SIGNAL(privacyChanged(core::network::web::api::facebook::Privacy)),
         QVariant::fromValue(Privacy::FriendsOfFriends), QVariant::fromValue(Privacy::Self)},
        {"facebook destination type", "current_stream_destination_type",
         [](Youtube&, Facebook& f, Twitch&, int i) {
             // This setting is kept in the store as a text code, yet the getter and the signal
             // deal in the enumeration.
             f.setCurrentDestinationType(i ? StreamDestinationType::Accounts : StreamDestinationType::Groups);
         },
         [](Youtube&, Facebook& f, Twitch&) { return QVariant::fromValue(f.currentDestinationType()); },
         SIGNAL(destinationTypeChanged(core::network::web::api::facebook::StreamDestinationType)),
         QVariant::fromValue(StreamDestinationType::Groups), QVariant::fromValue(StreamDestinationType::Accounts)},
        {"twitch title", "streaming_title",
         [](Youtube&, Facebook&, Twitch& t, int i) { t.setTitle(i ? "Run" : "run"); },
         [](Youtube&, Facebook&, Twitch& t) { return QVariant(t.title()); }, SIGNAL(titleChanged(QString)), "run",
         "Run"},
        {"twitch game", "name_of_game", [](Youtube&, Facebook&, Twitch& t, int i) { t.setGame(i ? "chess" : "Chess"); },
         [](Youtube&, Facebook&, Twitch& t) { return QVariant(t.game()); }, SIGNAL(gameChanged(QString)), "Chess",
         "chess"},
    };
    for (ServiceSetterCase const& c : cases) {
        SCOPED_TRACE(c.name);
        // New groups and new store objects for each row, so the counts start at zero and no
        // earlier row has set a value.
        Youtube youtube;
        Facebook facebook;
        Twitch twitch;
        bindFresh(youtube);
        bindFresh(facebook);
        bindFresh(twitch);
        QObject* sender = QString::fromLatin1(c.name).startsWith("youtube")    ? static_cast<QObject*>(&youtube)
                          : QString::fromLatin1(c.name).startsWith("facebook") ? static_cast<QObject*>(&facebook)
                                                                               : static_cast<QObject*>(&twitch);
        // The probe needs the ID of the group that sends the signal; the other two groups take no
        // part in the row.
        int const id = sender == &youtube ? youtube.ID() : sender == &facebook ? facebook.ID() : twitch.ID();
        QSignalSpy spy(sender, c.signal);
        // Without this check a misspelled signal would look like a setter that never signals.
        ASSERT_TRUE(spy.isValid());
        Probe probe(id);

        c.set(youtube, facebook, twitch, 0);
        EXPECT_EQ(c.get(youtube, facebook, twitch), c.first);
        ASSERT_EQ(spy.count(), 1);
        // The signal has to carry the new value, not the old one.
        EXPECT_EQ(spy.at(0).at(0), c.first);
        ASSERT_TRUE(probe.has(QString::fromLatin1(c.key)));

        // The same value again: nothing is written (a value changed behind the group's back stays) and nothing
        // is signalled.
        QVariant const marker = QStringLiteral("untouched");
        // The marker is planted past the group, which still holds the first value in memory. If
        // the setter wrote again, "My Stream" would replace "untouched" in the title row.
        ASSERT_TRUE(probe.setValue(QString::fromLatin1(c.key), marker));
        c.set(youtube, facebook, twitch, 0);
        EXPECT_EQ(spy.count(), 1);
        EXPECT_EQ(probe.raw(QString::fromLatin1(c.key)), marker);

        // A real change has to be written over the marker.
        c.set(youtube, facebook, twitch, 1);
        EXPECT_EQ(c.get(youtube, facebook, twitch), c.second);
        ASSERT_EQ(spy.count(), 2);
        EXPECT_EQ(spy.at(1).at(0), c.second);

        // What is in the store now reads back as the second value.
        youtube.loadFromSettings();
        // Loading again replaces the members with what is stored. For a text row a skipped second
        // write would show up here as "untouched".
        facebook.loadFromSettings();
        twitch.loadFromSettings();
        EXPECT_EQ(c.get(youtube, facebook, twitch), c.second);
    }
}

TEST(StreamingServices, EnumerationsAreStoredAsTheirOwnTypes)
{
    Youtube youtube;
    Facebook facebook;
    bindFresh(youtube);
    bindFresh(facebook);
    // Each value set here differs from its default; a setter given the default would write
    // nothing, and there would be no type to look at.
    youtube.setPrivacy(YoutubePrivacy::Private);
    youtube.setMadeForKids(YoutubeMadeForKids::MadeForKids);
    facebook.setPrivacy(Privacy::Self);
    facebook.setCurrentDestinationType(StreamDestinationType::Events);
    // The type of the stored variant is compared, not its value: a privacy saved as a plain int
    // would read back equal but fail here.
    EXPECT_EQ(Probe(youtube.ID()).raw("youtube_stream_privacy").userType(), qMetaTypeId<YoutubePrivacy>());
    EXPECT_EQ(Probe(youtube.ID()).raw("youtube_stream_made_for_kids").userType(), qMetaTypeId<YoutubeMadeForKids>());
    EXPECT_EQ(Probe(facebook.ID()).raw("privacy").userType(), qMetaTypeId<Privacy>());
    // The exception among these enumerations: the destination type is stored as a word, so its
    // number never reaches the store.
    EXPECT_EQ(Probe(facebook.ID()).raw("current_stream_destination_type"), QVariant(QStringLiteral("event")));
}

TEST(StreamingServices, StoredEnumerationsConvertOrFallBackToZero)
{
    struct Case
    {
        char const* name;
        QVariant stored;
        // A plain number, because the same row is checked against three different enumerations.
        int expected;
    };
    // Conversion goes by number. Numeric text such as "2" gives 2, while "private" is no number
    // and gives 0, as names are not looked up. There is no range check, so 7 is kept as 7. A value
    // of another enumeration passes on its number: FriendsOfFriends becomes 2 in the YouTube
    // settings.
    Case const cases[] = {
        {"own type", QVariant::fromValue(YoutubePrivacy::Unlisted), 1},
        {"int", 2, 2},
        {"unsigned", 1u, 1},
        {"numeric text", QStringLiteral("2"), 2},
        {"text", QStringLiteral("private"), 0},
        {"empty text", QString(), 0},
        {"out of range", 7, 7},
        {"another enumeration", QVariant::fromValue(Privacy::FriendsOfFriends), 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Youtube youtube;
        Facebook facebook;
        bindFresh(youtube);
        bindFresh(facebook);
        // One stored value goes into three keys of different types, so a row called "own type" is
        // that for the YouTube privacy and a foreign type for the other two.
        ASSERT_TRUE(Probe(youtube.ID()).setValue("youtube_stream_privacy", c.stored));
        ASSERT_TRUE(Probe(youtube.ID()).setValue("youtube_stream_made_for_kids", c.stored));
        ASSERT_TRUE(Probe(facebook.ID()).setValue("privacy", c.stored));
        // The first groups were bound while their objects were empty and do not see the planted
        // values, so new ones have to load them.
        auto const y = reloaded(youtube);
        auto const f = reloaded(facebook);
        EXPECT_EQ(int(y->privacy()), c.expected);
        EXPECT_EQ(int(y->madeForKids()), c.expected);
        EXPECT_EQ(int(f->privacy()), c.expected);
    }
}

TEST(StreamingServices, FacebookDestinationTypeCodes)
{
    struct Case
    {
        QVariant stored;
        StreamDestinationType expected;
    };
    // The codes must match exactly: capitals or a leading space already make them unknown, and
    // unknown codes load as Timeline. The number 2 is unknown too, although the other enumerations
    // accept numbers.
    Case const cases[] = {
        {QStringLiteral("my_page"), StreamDestinationType::Timeline},
        {QStringLiteral("group"), StreamDestinationType::Groups},
        {QStringLiteral("event"), StreamDestinationType::Events},
        {QStringLiteral("account"), StreamDestinationType::Accounts},
        {QStringLiteral("page"), StreamDestinationType::Timeline},
        {QStringLiteral("GROUP"), StreamDestinationType::Timeline},
        {QStringLiteral(" group"), StreamDestinationType::Timeline},
        {QString(), StreamDestinationType::Timeline},
        {2, StreamDestinationType::Timeline},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        Facebook facebook;
        bindFresh(facebook);
        ASSERT_TRUE(Probe(facebook.ID()).setValue("current_stream_destination_type", c.stored));
        // An unknown code is no error on loading, while the setter below throws for an unknown
        // value.
        EXPECT_EQ(reloaded(facebook)->currentDestinationType(), c.expected);
    }

    Facebook facebook;
    bindFresh(facebook);
    // Starts from something other than Timeline, so that a quiet fallback to the default could not
    // pass for an unchanged value.
    facebook.setCurrentDestinationType(StreamDestinationType::Groups);
    QSignalSpy spy(&facebook, &Facebook::destinationTypeChanged);
    for (int outside : {4, -1, 100}) {
        try {
            // The cast makes values that none of the enumerators has. There is no code to store
            // for them, so the setter has to throw.
            facebook.setCurrentDestinationType(static_cast<StreamDestinationType>(outside));
            ADD_FAILURE() << outside << " was taken";
        } catch (std::logic_error const& error) {
            EXPECT_STREQ(error.what(), "unknown destination type");
        }
    }
    // Nothing is signalled, changed in memory or written, so the exception is raised before the
    // first of these steps.
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(facebook.currentDestinationType(), StreamDestinationType::Groups);
    EXPECT_EQ(Probe(facebook.ID()).raw("current_stream_destination_type"), QVariant(QStringLiteral("group")));
}

TEST(StreamingServices, PairedValuesAreWrittenTogetherWithOneSignal)
{
    Facebook facebook;
    bindFresh(facebook);
    QSignalSpy destinations(&facebook, &Facebook::destinationChanged);
    facebook.setCurrentDestination({QStringLiteral("42"), QStringLiteral("Choir")});
    // The same pair again: still one signal.
    facebook.setCurrentDestination({QStringLiteral("42"), QStringLiteral("Choir")});
    EXPECT_EQ(destinations.count(), 1);
    facebook.setCurrentDestination({QStringLiteral("42"), QStringLiteral("choir")}); // case alone is a change
    ASSERT_EQ(destinations.count(), 2);
    // The signal carries ID and name together as one StreamDestination, so a receiver never sees a
    // new name with an old ID.
    EXPECT_EQ(destinations.at(1).at(0).value<StreamDestination>(),
              (StreamDestination{QStringLiteral("42"), QStringLiteral("choir")}));
    // In the store the pair is split over two keys.
    Probe const facebookProbe(facebook.ID());
    EXPECT_EQ(facebookProbe.raw("current_stream_destination_id"), QVariant(QStringLiteral("42")));
    EXPECT_EQ(facebookProbe.raw("current_stream_destination_name"), QVariant(QStringLiteral("choir")));

    Twitch twitch;
    bindFresh(twitch);
    QSignalSpy servers(&twitch, &Twitch::serverChanged);
    twitch.setServer(QStringLiteral("Frankfurt"), QStringLiteral("rtmp://fra.example/app"));
    twitch.setServer(QStringLiteral("Frankfurt"), QStringLiteral("rtmp://fra.example/app"));
    EXPECT_EQ(servers.count(), 1);
    // The same name with a new URL writes both and signals once with both.
    ASSERT_TRUE(Probe(twitch.ID()).setValue("name_of_server", QStringLiteral("changed behind the group")));
    // The name is the same as before, so writing just the changed half would leave "changed behind
    // the group" in the store. Finding "Frankfurt" below proves that both keys were written.
    twitch.setServer(QStringLiteral("Frankfurt"), QStringLiteral("rtmp://fra2.example/app"));
    ASSERT_EQ(servers.count(), 2);
    // Unlike the Facebook destination, the server is signalled as two arguments, first the name
    // and then the URL.
    EXPECT_EQ(servers.at(1), (QList<QVariant>{QStringLiteral("Frankfurt"), QStringLiteral("rtmp://fra2.example/app")}));
    Probe const twitchProbe(twitch.ID());
    EXPECT_EQ(twitchProbe.raw("name_of_server"), QVariant(QStringLiteral("Frankfurt")));
    EXPECT_EQ(twitchProbe.raw("server_url"), QVariant(QStringLiteral("rtmp://fra2.example/app")));
    // The URL stays and the name differs in case alone, which is enough for a third signal.
    twitch.setServer(QStringLiteral("FRANKFURT"), QStringLiteral("rtmp://fra2.example/app"));
    EXPECT_EQ(servers.count(), 3);
}

TEST(StreamingServices, EmptyYoutubeCategoryIsIgnored)
{
    Youtube youtube;
    bindFresh(youtube);
    // Not the default, so a setter that answered an empty text by going back to "-1" would be
    // caught.
    youtube.setVideoCategoryId(QStringLiteral("22"));
    QSignalSpy spy(&youtube, &Youtube::videoCategoryIdChanged);
    // A null text and an empty one are both ignored without an exception, and the category set
    // before stays in memory and in the store.
    youtube.setVideoCategoryId(QString());
    youtube.setVideoCategoryId(QStringLiteral(""));
    EXPECT_EQ(youtube.videoCategoryId(), QStringLiteral("22"));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(Probe(youtube.ID()).raw("youtube_stream_video_category_id"), QVariant(QStringLiteral("22")));
}

TEST(StreamingServices, ResetSignalsOnlyWhatChanges)
{
    Youtube youtube;
    bindFresh(youtube);
    // Three values are moved off their defaults before the spies exist, so the counts below belong
    // to the reset alone.
    youtube.setTitle(QStringLiteral("t"));
    youtube.setLowLatency(false);
    youtube.setVideoCategoryId(QStringLiteral("10"));
    QSignalSpy titles(&youtube, &Youtube::titleChanged);
    QSignalSpy latency(&youtube, &Youtube::lowLatencyChanged);
    QSignalSpy categories(&youtube, &Youtube::videoCategoryIdChanged);
    QSignalSpy dvr(&youtube, &Youtube::enableDVRChanged);
    QSignalSpy privacy(&youtube, &Youtube::privacyChanged);
    youtube.resetToDefault();
    EXPECT_EQ(titles.count(), 1);
    EXPECT_EQ(latency.count(), 1);
    ASSERT_EQ(categories.count(), 1);
    // The category goes back to "-1" and not to an empty text, which its setter would ignore.
    EXPECT_EQ(categories.at(0).at(0), QVariant(QStringLiteral("-1")));
    // DVR and privacy already had their defaults, so the reset has nothing to announce for them.
    EXPECT_EQ(dvr.count(), 0);
    EXPECT_EQ(privacy.count(), 0);
    // A group loaded anew shows that the reset reached the store: the false written before would
    // otherwise come back.
    EXPECT_TRUE(reloaded(youtube)->isLowLatency());
    EXPECT_EQ(reloaded(youtube)->videoCategoryId(), QStringLiteral("-1"));

    Facebook facebook;
    bindFresh(facebook);
    facebook.setCurrentDestinationType(StreamDestinationType::Accounts);
    facebook.setCurrentDestination({QStringLiteral("1"), QStringLiteral("x")});
    QSignalSpy types(&facebook, &Facebook::destinationTypeChanged);
    QSignalSpy destinations(&facebook, &Facebook::destinationChanged);
    QSignalSpy facebookTitles(&facebook, &Facebook::streamTitleChanged);
    facebook.resetToDefault();
    EXPECT_EQ(types.count(), 1);
    EXPECT_EQ(destinations.count(), 1);
    // The title was never set, so it stays silent while the type and the destination each signal
    // once.
    EXPECT_EQ(facebookTitles.count(), 0);
    auto const again = reloaded(facebook);
    EXPECT_EQ(again->currentDestinationType(), StreamDestinationType::Timeline);
    EXPECT_EQ(again->currentDestination(), StreamDestination{});
}

TEST(StreamingServices, TwitchResetRemovesTheValues)
{
    {
        // Fresh: nothing was set, so nothing is announced.
        Twitch twitch;
        bindFresh(twitch);
        QSignalSpy titles(&twitch, &Twitch::titleChanged);
        QSignalSpy games(&twitch, &Twitch::gameChanged);
        QSignalSpy servers(&twitch, &Twitch::serverChanged);
        twitch.resetToDefault();
        // Counts are never negative, so a sum of 0 means that each of them is 0.
        EXPECT_EQ(titles.count() + games.count() + servers.count(), 0);
    }
    {
        Twitch twitch;
        bindFresh(twitch);
        twitch.setTitle(QStringLiteral("speedrun"));
        // The name is null and just the URL is set. That is enough for the server to count as set,
        // and the reset announces the pair once.
        twitch.setServer(QString(), QStringLiteral("rtmp://x/app"));
        QSignalSpy titles(&twitch, &Twitch::titleChanged);
        QSignalSpy games(&twitch, &Twitch::gameChanged);
        QSignalSpy servers(&twitch, &Twitch::serverChanged);
        twitch.resetToDefault();
        ASSERT_EQ(titles.count(), 1);
        EXPECT_EQ(titles.at(0).at(0), QVariant(QString()));
        EXPECT_EQ(games.count(), 0);
        EXPECT_EQ(servers.count(), 1);
        EXPECT_TRUE(twitch.title().isNull());
        Probe const probe(twitch.ID());
        // The reset deletes the keys instead of storing empty texts, so has() must be false even
        // for the title and the URL, which were written before.
        for (char const* key : {"streaming_title", "name_of_game", "name_of_server", "server_url"})
            EXPECT_FALSE(probe.has(key)) << key;
    }
    {
        // An empty text that was stored counts as set.
        Twitch twitch;
        bindFresh(twitch);
        // The text is empty but not null. It is planted in the store and reaches the group by the
        // reload on the next line.
        ASSERT_TRUE(Probe(twitch.ID()).setValue("name_of_game", QStringLiteral("")));
        twitch.loadFromSettings();
        // The case rests on this: if the empty text came back as null, it would look the same as a
        // game never set.
        ASSERT_FALSE(twitch.game().isNull());
        QSignalSpy games(&twitch, &Twitch::gameChanged);
        twitch.resetToDefault();
        // Empty text turning into null is a change for the reset, although the two compare as
        // equal in Qt.
        EXPECT_EQ(games.count(), 1);
    }
}

TEST(StreamingServices, WholeSaveWritesEveryValueOnlyWhenAsked)
{
    Youtube youtube;
    bindFresh(youtube);
    Probe const probe(youtube.ID());
    // On a group without changes this reports success and writes nothing, so the result alone does
    // not tell that values are in the store.
    EXPECT_TRUE(youtube.save(false));
    EXPECT_FALSE(probe.has("youtube_stream_low_latency"));
    EXPECT_TRUE(youtube.save(true));
    // With true, values still at their defaults are written as well; none of them has been set in
    // this test.
    for (char const* key :
         {"youtube_stream_title", "youtube_stream_description", "youtube_stream_privacy",
          "youtube_stream_video_category_id", "youtube_stream_made_for_kids", "youtube_stream_thumbnail_filename",
          "youtube_stream_low_latency", "youtube_stream_enable_dvr", "youtube_stream_allow_embedding"})
        EXPECT_TRUE(probe.has(key)) << key;
    EXPECT_EQ(probe.raw("youtube_stream_video_category_id"), QVariant(QStringLiteral("-1")));

    // Unbound groups get an object of their own on a save.
    Facebook facebook;
    Twitch twitch;
    // These two were never bound. The save has to give them a store object first, after which ID()
    // is no longer negative.
    EXPECT_TRUE(facebook.save(true));
    EXPECT_TRUE(twitch.save(true));
    ASSERT_GE(facebook.ID(), 0);
    ASSERT_GE(twitch.ID(), 0);
    // The default type, Timeline, is written as its code like any other value.
    EXPECT_EQ(Probe(facebook.ID()).raw("current_stream_destination_type"), QVariant(QStringLiteral("my_page")));
    // The URL was never set, yet a whole save leaves a value under its key. A reset, in contrast,
    // removes the key.
    EXPECT_TRUE(Probe(twitch.ID()).has("server_url"));
}

// Set by the parent for the child, which refuses to run without it.
constexpr char kRestartEnv[] = "VZ_STREAMING_TEST_RESTART";

// Fixed names directly below the root, because the child has to find the same objects by name. The
// numbers of bindFresh start over in each process. The order is YouTube, Facebook, Twitch, and
// both tests rely on it.
QStringList const kRestartNodes = {QStringLiteral("restart_youtube"), QStringLiteral("restart_facebook"),
                                   QStringLiteral("restart_twitch")};

TEST(StreamingServices, ValuesSurviveARestart)
{
    {
        // The inner block ends the life of the groups before the child starts, so the child
        // depends on what is already in the store.
        Youtube youtube;
        Facebook facebook;
        Twitch twitch;
        youtube.initFromRoot(kRestartNodes[0]);
        facebook.initFromRoot(kRestartNodes[1]);
        twitch.initFromRoot(kRestartNodes[2]);
        // Text outside Latin-1 checks that the store keeps it whole.
        youtube.setTitle(QString::fromUtf8("Концерт"));
        youtube.setPrivacy(YoutubePrivacy::Unlisted);
        youtube.setMadeForKids(YoutubeMadeForKids::NotMadeForKids);
        youtube.setAllowEmbedding(false);
        youtube.setVideoCategoryId(QStringLiteral("27"));
        facebook.setPrivacy(Privacy::AllFriends);
        facebook.setCurrentDestinationType(StreamDestinationType::Groups);
        facebook.setCurrentDestination({QStringLiteral("g1"), QStringLiteral("Group One")});
        twitch.setServer(QStringLiteral("Paris"), QStringLiteral("rtmp://cdg/app"));
        twitch.setGame(QStringLiteral("Go"));
    }
    // The child gets an environment variable here and not a folder of its own, since it has to
    // read the store this process has just written.
    test_support::runChild("StreamingChild.DISABLED_ReadsWhatTheParentWrote",
                           {{QString::fromLatin1(kRestartEnv), QStringLiteral("1")}});
}

TEST(StreamingChild, DISABLED_ReadsWhatTheParentWrote)
{
    // Stops a run without the parent, where the values to compare would be missing.
    ASSERT_FALSE(qEnvironmentVariableIsEmpty(kRestartEnv));
    Youtube youtube;
    Facebook facebook;
    Twitch twitch;
    // Binding by name also loads the values: no load call follows before they are read.
    youtube.initFromRoot(kRestartNodes[0]);
    facebook.initFromRoot(kRestartNodes[1]);
    twitch.initFromRoot(kRestartNodes[2]);
    EXPECT_EQ(youtube.title(), QString::fromUtf8("Концерт"));
    EXPECT_EQ(youtube.privacy(), YoutubePrivacy::Unlisted);
    EXPECT_EQ(youtube.madeForKids(), YoutubeMadeForKids::NotMadeForKids);
    EXPECT_FALSE(youtube.isEmbeddingAllowed());
    // The parent left this one alone, so its default has to hold beside the stored values. The
    // embedding switch above was set to false and must not fall back to true.
    EXPECT_TRUE(youtube.isDVREnabled());
    EXPECT_EQ(youtube.videoCategoryId(), QStringLiteral("27"));
    EXPECT_EQ(facebook.privacy(), Privacy::AllFriends);
    EXPECT_EQ(facebook.currentDestinationType(), StreamDestinationType::Groups);
    EXPECT_EQ(facebook.currentDestination(), (StreamDestination{QStringLiteral("g1"), QStringLiteral("Group One")}));
    EXPECT_EQ(twitch.getServerName(), QStringLiteral("Paris"));
    EXPECT_EQ(twitch.getServerUrl(), QStringLiteral("rtmp://cdg/app"));
    EXPECT_EQ(twitch.game(), QStringLiteral("Go"));
    // Never set by the parent, so it must come back as null and not as an empty text.
    EXPECT_TRUE(twitch.title().isNull());
}

TEST(StreamingServices, RefusedWritesChangeNothing)
{
    // The child gets a data folder of its own, because it makes the settings store there unusable
    // and the other tests still need theirs.
    QTemporaryDir dataHome;
    ASSERT_TRUE(dataHome.isValid());
    test_support::runChild("StreamingChild.DISABLED_StoreCannotOpen", dataHome.path());
}

TEST(StreamingChild, DISABLED_StoreCannotOpen)
{
    // Has to come before a group touches the store. If the preparation fails, the test ends here
    // rather than writing to a working store.
    ASSERT_NO_FATAL_FAILURE(test_support::makeSettingsStoreUnopenable());

    Youtube youtube;
    Facebook facebook;
    Twitch twitch;
    youtube.initFromRoot(QStringLiteral("youtube"));
    facebook.initFromRoot(QStringLiteral("facebook"));
    twitch.initFromRoot(QStringLiteral("twitch"));
    QSignalSpy youtubeTitles(&youtube, &Youtube::titleChanged);
    QSignalSpy youtubeLatency(&youtube, &Youtube::lowLatencyChanged);
    QSignalSpy youtubePrivacy(&youtube, &Youtube::privacyChanged);
    QSignalSpy facebookTypes(&facebook, &Facebook::destinationTypeChanged);
    QSignalSpy facebookDestinations(&facebook, &Facebook::destinationChanged);
    QSignalSpy twitchServers(&twitch, &Twitch::serverChanged);
    QSignalSpy twitchTitles(&twitch, &Twitch::titleChanged);

    // Each value differs from its default, so it is the failed write that has to stop the change,
    // not the comparison with the current value.
    youtube.setTitle(QStringLiteral("lost"));
    youtube.setLowLatency(false);
    youtube.setPrivacy(YoutubePrivacy::Private);
    facebook.setCurrentDestinationType(StreamDestinationType::Events);
    facebook.setCurrentDestination({QStringLiteral("1"), QStringLiteral("n")});
    twitch.setServer(QStringLiteral("a"), QStringLiteral("b"));
    twitch.setTitle(QStringLiteral("t"));
    // The writes before it failed, so Twitch still has nothing set and the reset must stay as
    // silent as on a fresh object.
    twitch.resetToDefault();
    // The setters show a failed write by leaving the value alone; save() reports it through its
    // result.
    EXPECT_FALSE(youtube.save(true));

    // Back to the defaults throughout: a member that changed before its write succeeded would show
    // the lost value here.
    EXPECT_EQ(youtube.title(), QString());
    EXPECT_TRUE(youtube.isLowLatency());
    EXPECT_EQ(youtube.privacy(), YoutubePrivacy::Public);
    EXPECT_EQ(facebook.currentDestinationType(), StreamDestinationType::Timeline);
    EXPECT_EQ(facebook.currentDestination(), StreamDestination{});
    EXPECT_TRUE(twitch.getServerName().isNull());
    EXPECT_TRUE(twitch.title().isNull());
    // The signal's signature goes into the message, since the loop alone would not tell which spy
    // had counted something.
    for (QSignalSpy* spy : {&youtubeTitles, &youtubeLatency, &youtubePrivacy, &facebookTypes, &facebookDestinations,
                            &twitchServers, &twitchTitles})
        EXPECT_EQ(spy->count(), 0) << spy->signal().toStdString();
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
