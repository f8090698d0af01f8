/*
 * Checks how pinned effect packs and favourite effects are loaded, changed, announced by signals
 * and stored. A test usually puts values in the settings, constructs the object, which loads them,
 * changes it, and then reads the settings through a separate reader, so that memory and store are
 * compared independently. The tests of one process share its settings, so the fixtures clear them
 * before each test and the stored state must be seeded before the object is made. Restarts and
 * stores that cannot be written are played out in child processes: an ordinary test starts a
 * DISABLED_ one in a temporary home, and two children given the same home see each other's values.
 */
#include "libcore/video/effects/favorites.h"
#include "libcore/video/effects/pinned_effect_packs.h"

#include "tests/support/child_process.h"
#include "tests/support/log_capture.h"
#include "tests/support/stored_values.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

VZ_USE_TEST_MAIN(core_application);

using core::video::effects::AllEffects;
using core::video::effects::calculateHash;
using core::video::effects::EffectHash;
using core::video::effects::EmbeddedEffectPack;
using core::video::effects::Favorites;
using core::video::effects::PinnedEffectPacks;

namespace {

using Names = PinnedEffectPacks::setting_names;

// The pins' settings object as the store holds it.
test_support::StoredVariants pinsStore()
{
    return test_support::StoredVariants(Names::pinnedEffectPacks);
}

// The assertions leave only this helper when they fail, not the test that called it. Called from
// SetUp, a failure still keeps the test body from running.
void seedPins(QVariant const& ids, QVariant const& names)
{
    // What an earlier run stored was written with the id list's stream operators, which the pins register.
    qRegisterMetaTypeStreamOperators<QVector<int>>("QVector<int>");
    auto store = pinsStore();
    ASSERT_TRUE(store.setValue(Names::pinnedPacksIds, ids));
    ASSERT_TRUE(store.setValue(Names::pinnedEmbedded, names));
}

// Opens the store anew for each call, so it shows what was written and not what a pins object
// holds in memory. A missing or unconvertible value also comes out as an empty vector, so an empty
// result does not prove that an empty list was stored.
QVector<int> storedIds()
{
    return pinsStore().stored(Names::pinnedPacksIds).value<QVector<int>>();
}

// A home of its own for the further starts of the program: the settings store and the platform settings.
test_support::ChildEnvironment childHome(test_support::TempFolder const& home)
{
    QString const path = QString::fromStdString(home.str());
    // Both variables are needed, because the pins and the favourites are kept in different places:
    // the favourites go through QSettings, which on Linux looks for its user files under
    // XDG_CONFIG_HOME.
    return {{QStringLiteral("VEZMORA_DATA_HOME"), path}, {QStringLiteral("XDG_CONFIG_HOME"), path + "/config"}};
}

// The level must match exactly, the text only as a part of the message. One matching record is
// enough, however many others were logged.
bool loggedError(std::vector<test_support::LogRecord> const& records, std::string const& text)
{
    return std::any_of(records.begin(), records.end(), [&](auto const& record) {
        return record.level == "ERROR" && record.text.find(text) != std::string::npos;
    });
}

class PinnedPacks : public ::testing::Test
{
protected:
    // The tests share the process's settings store; each starts from nothing pinned.
    void SetUp() override { seedPins(QVariant::fromValue(QVector<int>()), QStringList()); }
};

TEST_F(PinnedPacks, StoredIdsLoadAsASetAndAreWrittenBackAscending)
{
    // Neither sorted nor free of duplicates, so loading has to do both: 5, 3, 5 becomes the set
    // {3, 5}.
    seedPins(QVariant::fromValue(QVector<int>{5, 3, 5}), QStringList());
    PinnedEffectPacks pins;
    EXPECT_EQ(pins.packs(), (std::set<int>{3, 5}));
    EXPECT_TRUE(pins.contains(3));
    EXPECT_FALSE(pins.contains(4));
    // Loading writes nothing back.
    EXPECT_EQ(storedIds(), (QVector<int>{5, 3, 5}));

    // The first real change writes the whole set and not just the new id, which also replaces the
    // stored duplicate. A negative id is kept like the others and sorts first.
    pins.add(-2);
    EXPECT_EQ(storedIds(), (QVector<int>{-2, 3, 5}));
    EXPECT_EQ(pinsStore().stored(Names::pinnedEmbedded).toStringList(), QStringList());
}

TEST_F(PinnedPacks, OnlyRealChangesWriteAndSignal)
{
    PinnedEffectPacks pins;
    QSignalSpy added(&pins, &PinnedEffectPacks::added);
    QSignalSpy removed(&pins, &PinnedEffectPacks::removed);

    // This stores [7]. The seeding that follows puts 42 there behind the object's back, as a
    // marker that survives only as long as the object writes nothing.
    pins.add(7);
    // A second pin of the same pack must not write: what is stored meanwhile stays as it is.
    seedPins(QVariant::fromValue(QVector<int>{42}), QStringList());
    pins.add(7);
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).toInt(), 7);
    EXPECT_EQ(storedIds(), (QVector<int>{42}));

    // Removing an id that is not pinned returns false and leaves the marker alone.
    EXPECT_FALSE(pins.remove(8));
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(storedIds(), (QVector<int>{42}));

    // A real removal writes the set in memory, now empty, over the 42. The object does not merge
    // with what others stored in the meantime.
    EXPECT_TRUE(pins.remove(7));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).toInt(), 7);
    EXPECT_EQ(storedIds(), QVector<int>());
    EXPECT_FALSE(pins.remove(7));
}

TEST_F(PinnedPacks, AReceiverMayCallBackIntoThePins)
{
    PinnedEffectPacks pins;
    std::set<int> seen;
    bool embeddedSeen = false;
    // Connected directly, the receiver runs inside add(). add(1) leads to a nested add(101), whose
    // own signal sets seen to {1, 101}; 101 is not below 100, so the recursion ends there. This
    // needs the id to be in the set before the signal goes out, and no non-recursive lock to be
    // held while it does.
    QObject::connect(&pins, &PinnedEffectPacks::added, [&](int id) {
        seen = pins.packs();
        if (id < 100)
            pins.add(id + 100);
    });
    // The flag becomes true only if the pack is already contained when its signal arrives.
    QObject::connect(&pins, &PinnedEffectPacks::embeddedAdded,
                     [&](EmbeddedEffectPack pack) { embeddedSeen = pins.containsEmbedded(pack); });

    pins.add(1);
    pins.addEmbedded(AllEffects);
    EXPECT_EQ(seen, (std::set<int>{1, 101}));
    EXPECT_TRUE(pins.contains(101));
    EXPECT_TRUE(embeddedSeen);
}

TEST_F(PinnedPacks, BuiltInPacksLoadOnlyByTheirExactName)
{
    struct Case
    {
        char const* what;
        QStringList names;
        bool pinned;
    };
    Case const cases[] = {
        {"exact name", {QStringLiteral("all_effects")}, true},
        {"among names of nothing", {QStringLiteral("other"), QString(), QStringLiteral("all_effects")}, true},
        {"other letter case", {QStringLiteral("All_Effects")}, false},
        {"nothing", {}, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        seedPins(QVariant::fromValue(QVector<int>()), c.names);
        PinnedEffectPacks pins;
        EXPECT_EQ(pins.containsEmbedded(AllEffects), c.pinned);
        // The size shows that unknown and null names are dropped and not loaded as some other
        // pack: three names with one match give one pack.
        EXPECT_EQ(pins.embeddedPacks().size(), c.pinned ? 1u : 0u);
    }

    // A pin of a built-in pack that is pinned already changes nothing.
    PinnedEffectPacks pins;
    // The last case stored no names, so these pins start empty and the first addEmbedded is a real
    // change.
    QSignalSpy added(&pins, &PinnedEffectPacks::embeddedAdded);
    QSignalSpy removed(&pins, &PinnedEffectPacks::embeddedRemoved);
    pins.addEmbedded(AllEffects);
    pins.addEmbedded(AllEffects);
    EXPECT_EQ(added.count(), 1);
    EXPECT_TRUE(pins.removeEmbedded(AllEffects));
    EXPECT_FALSE(pins.removeEmbedded(AllEffects));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(pinsStore().stored(Names::pinnedEmbedded).toStringList(), QStringList());
}

TEST(PinnedPacksRestart, PinsSurviveANewProcess)
{
    test_support::TempFolder home;
    // The order matters, and so does the shared home: the second process can only find what the
    // first one left there.
    test_support::runChild("PinsWrite", childHome(home));
    test_support::runChild("PinsRead", childHome(home));
}

TEST(Child, DISABLED_PinsWrite)
{
    PinnedEffectPacks pins;
    // A new home must start with nothing pinned; otherwise the children would be reading settings
    // from somewhere else.
    EXPECT_TRUE(pins.packs().empty());
    EXPECT_TRUE(pins.embeddedPacks().empty());
    pins.addEmbedded(AllEffects);
    // Added in descending order, so that the [2, 9] expected by the reading child shows the
    // ascending order of the stored list.
    pins.add(9);
    pins.add(2);
}

TEST(Child, DISABLED_PinsRead)
{
    PinnedEffectPacks pins;
    EXPECT_TRUE(pins.containsEmbedded(AllEffects));
    EXPECT_EQ(pins.packs(), (std::set<int>{2, 9}));
    EXPECT_EQ(pinsStore().stored(Names::pinnedEmbedded).toStringList(), QStringList{QStringLiteral("all_effects")});
    EXPECT_EQ(storedIds(), (QVector<int>{2, 9}));
}

TEST(PinnedPacksUnwritableStore, AFailedWriteIsLoggedAndThePinHoldsForTheRun)
{
    test_support::TempFolder home;
    test_support::runChild("PinsUnwritable", childHome(home));
}

TEST(Child, DISABLED_PinsUnwritable)
{
    // Must come before the pins are made and used. If the helper fails fatally the test ends here,
    // as the checks below would mean nothing with a working store.
    ASSERT_NO_FATAL_FAILURE(test_support::makeSettingsStoreUnopenable());
    PinnedEffectPacks pins;
    QSignalSpy added(&pins, &PinnedEffectPacks::added);
    // Only what is logged during this one add is collected, so an error logged while loading
    // cannot satisfy the check.
    auto const records = test_support::recordsLoggedBy([&] { pins.add(3); });
    EXPECT_TRUE(loggedError(records, "The pinned effect packs could not be stored"));
    EXPECT_TRUE(pins.contains(3));
    EXPECT_EQ(added.count(), 1);
    EXPECT_FALSE(pins.saveToSettings(true));
    // With false the call reports success although the store cannot be opened, so a true result
    // alone does not show that something was written.
    EXPECT_TRUE(pins.saveToSettings(false));
}

// ---- Favourites -------------------------------------------------------------------------------------------------

EffectHash favouriteHash(char const* seed)
{
    // The explicit QByteArray selects the overload that hashes bytes, not the one taking a QString
    // path. The same seed gives the same hash in another process, which the restart test relies
    // on.
    return calculateHash(QByteArray(seed));
}

// Uses a QSettings of its own. Within one process such objects see each other's changes at once,
// even before they reach the disk, so only the restart test shows that the favourites were really
// saved.
QList<EffectHash> storedFavourites()
{
    QSettings settings;
    QList<EffectHash> list;
    int const size = settings.beginReadArray(QStringLiteral("vz/effects/favourites/"));
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        list.append(settings.value(QStringLiteral("hash")).value<EffectHash>());
    }
    settings.endArray();
    return list;
}

class FavouriteEffects : public ::testing::Test
{
protected:
    // Removing the key takes the whole array below it, its stored size included. The trailing
    // slash used when reading the array makes no difference, as QSettings normalises keys.
    void SetUp() override
    {
        QSettings settings;
        settings.remove(QStringLiteral("vz/effects/favourites"));
    }
};

TEST_F(FavouriteEffects, AddingAndRemovingKeepTheOrderAndTheIndexes)
{
    EffectHash const h1 = favouriteHash("one"), h2 = favouriteHash("two"), h3 = favouriteHash("three");
    Favorites favourites;
    QSignalSpy added(&favourites, &Favorites::itemAdded);
    QSignalSpy removed(&favourites, &Favorites::itemRemoved);
    favourites.addEffect(h1);
    favourites.addEffect(h2);
    favourites.addEffect(h3);
    // A favourite that is already listed is neither moved nor announced, so three signals and
    // three entries remain.
    favourites.addEffect(h2);
    ASSERT_EQ(added.count(), 3);
    EXPECT_EQ(added.at(2).at(0).value<EffectHash>(), h3);
    EXPECT_EQ(added.at(2).at(1).toInt(), 2);
    EXPECT_EQ(favourites.count(), 3);
    EXPECT_EQ(storedFavourites(), (QList<EffectHash>{h1, h2, h3}));

    EXPECT_EQ(favourites.findIndex(h3), 2);
    EXPECT_EQ(favourites.findIndex(favouriteHash("absent")), -1);
    EXPECT_TRUE(favourites.isEffectContaints(h2));
    EXPECT_FALSE(favourites.isEffectContaints(favouriteHash("absent")));
    EXPECT_TRUE(favourites.isValidIndex(2));
    EXPECT_FALSE(favourites.isValidIndex(3));
    EXPECT_FALSE(favourites.isValidIndex(-1));

    // One past the end and one before the start: both are ignored, without a signal or a change.
    favourites.removeEffectByIndex(3);
    favourites.removeEffectByIndex(-1);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(favourites.count(), 3);

    // The signal carries the index the item had before it was removed. Those behind it move up, so
    // h3 goes from 2 to 1.
    favourites.removeEffectByIndex(0);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).value<EffectHash>(), h1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 0);
    EXPECT_EQ(favourites.effect(0), h2);
    EXPECT_EQ(favourites.findIndex(h3), 1);
    EXPECT_EQ(storedFavourites(), (QList<EffectHash>{h2, h3}));
}

TEST_F(FavouriteEffects, StoredEntriesThatAreNoHashLoadAsZeroAndDuplicatesLeaveTheStoreTogether)
{
    EffectHash const h1 = favouriteHash("one"), h2 = favouriteHash("two");
    {
        QSettings settings;
        // No size is given, so QSettings derives it from the highest index written: five entries,
        // 0 to 4.
        settings.beginWriteArray(QStringLiteral("vz/effects/favourites/"));
        QVariant const entries[] = {QVariant::fromValue(h1), QStringLiteral("not a hash"), QVariant::fromValue(h1),
                                    QByteArray(16, 'x'), QVariant::fromValue(h2)};
        int index = 0;
        for (QVariant const& entry : entries) {
            settings.setArrayIndex(index++);
            settings.setValue(QStringLiteral("hash"), entry);
        }
        settings.endArray();
    }

    Favorites favourites;
    ASSERT_EQ(favourites.count(), 5);
    EXPECT_EQ(favourites.effect(0), h1);
    EXPECT_TRUE(favourites.effect(1).isZero());
    EXPECT_TRUE(favourites.effect(3).isZero());
    EXPECT_EQ(favourites.effect(4), h2);

    // Removing the first h1 takes every h1 out of the store, whatever the list in memory still holds.
    favourites.removeEffectByIndex(0);
    // The store held h1, bad, h1, bad, h2 and keeps three entries, while the list in memory loses
    // index 0 alone and keeps four. The two zero entries equal each other but both stay, since
    // only the removed hash is taken out.
    EXPECT_EQ(storedFavourites(), (QList<EffectHash>{EffectHash(), EffectHash(), h2}));
    EXPECT_EQ(favourites.count(), 4);
}

TEST(FavouriteEffectsRestart, FavouritesSurviveANewProcessInTheirOrder)
{
    test_support::TempFolder home;
    test_support::runChild("FavouritesWrite", childHome(home));
    test_support::runChild("FavouritesRead", childHome(home));
}

TEST(Child, DISABLED_FavouritesWrite)
{
    Favorites favourites;
    ASSERT_EQ(favourites.count(), 0);
    // The seeds are deliberately out of alphabetical order, so a list sorted by seed would fail in
    // the reading child.
    for (char const* seed : {"c", "a", "b"})
        favourites.addEffect(favouriteHash(seed));
}

TEST(Child, DISABLED_FavouritesRead)
{
    Favorites favourites;
    // Asserted first, because the lines below access indexes 0 to 2.
    ASSERT_EQ(favourites.count(), 3);
    EXPECT_EQ(favourites.effect(0), favouriteHash("c"));
    EXPECT_EQ(favourites.effect(1), favouriteHash("a"));
    EXPECT_EQ(favourites.effect(2), favouriteHash("b"));
}

TEST(FavouriteEffectsUnwritable, AFailedWriteIsLoggedAndTheFavouriteHoldsForTheRun)
{
    test_support::TempFolder home;
    test_support::runChild("FavouritesUnwritable", childHome(home));
}

TEST(Child, DISABLED_FavouritesUnwritable)
{
    // A folder where the settings file belongs: the platform settings cannot write it.
    QString const file = QSettings().fileName();
    // Done before the favourites exist, so that their first write already fails. mkpath also makes
    // the missing parent folders of a new home.
    ASSERT_TRUE(QDir().mkpath(file));
    Favorites favourites;
    QSignalSpy added(&favourites, &Favorites::itemAdded);
    auto const records = test_support::recordsLoggedBy([&] { favourites.addEffect(favouriteHash("kept")); });
    EXPECT_TRUE(loggedError(records, "The favourite effects could not be stored"));
    EXPECT_EQ(added.count(), 1);
    EXPECT_TRUE(favourites.isEffectContaints(favouriteHash("kept")));
}

} // namespace
