// The favourite backgrounds in a real settings store: what each change writes, what a load makes of the stored
// list, and the list kept across starts of the program when its owner links it.

#include "libcore/video/virtual_background/favourite_backgrounds.h"

#include "tests/support/child_process.h"
#include "tests/support/stored_values.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QSignalSpy>
#include <QStringList>
#include <QVariantList>

#include <gtest/gtest.h>

namespace favourite_backgrounds_test {

using core::video::virtual_background::FavouriteBackgrounds;
using core::video::virtual_background::IFavouriteBackgrounds;

// The settings object that links the favourites, as the background library's root does at every start.
QString const ownerNode = QStringLiteral("favourite_backgrounds_test_owner");
QString const linkField = QStringLiteral("favourite_backgrounds");
QString const idsKey = QStringLiteral("background_ids");

QVariant storedIds(FavouriteBackgrounds const& favourites)
{
    return test_support::StoredVariants(favourites.ID()).stored(idsKey);
}

std::set<QString> ids(std::initializer_list<char const*> names)
{
    std::set<QString> result;
    for (char const* name : names)
        result.insert(QString::fromLatin1(name));
    return result;
}

struct Spies
{
    explicit Spies(FavouriteBackgrounds& favourites)
        : added(&favourites, &IFavouriteBackgrounds::added), removed(&favourites, &IFavouriteBackgrounds::removed),
          resetted(&favourites, &IFavouriteBackgrounds::resetted)
    {}
    QSignalSpy added;
    QSignalSpy removed;
    QSignalSpy resetted;
};

// Changes are stored at once in ascending order; an empty id, a repeated add and the removal of an absent id
// neither signal nor write (a value put into the store behind the object's back stays as it is).
TEST(FavouriteBackgrounds, EachChangeIsStoredAtOnceAndNoChangeWritesNothing)
{
    FavouriteBackgrounds favourites;
    Spies spies(favourites);
    favourites.add(QString());
    EXPECT_EQ(favourites.ID(), -1) << "an empty id made a settings object";
    EXPECT_EQ(spies.added.count(), 0);

    favourites.add(QStringLiteral("b"));
    favourites.add(QStringLiteral("a"));
    favourites.add(QStringLiteral("b"));
    ASSERT_GT(favourites.ID(), 0);
    ASSERT_EQ(spies.added.count(), 2);
    EXPECT_EQ(spies.added.at(0).at(0).toString(), QStringLiteral("b"));
    EXPECT_EQ(spies.added.at(1).at(0).toString(), QStringLiteral("a"));
    EXPECT_EQ(storedIds(favourites), QVariant(QStringList{"a", "b"}));
    EXPECT_EQ(favourites.idSet(), ids({"a", "b"}));
    EXPECT_TRUE(favourites.contains(QStringLiteral("a")));
    EXPECT_FALSE(favourites.contains(QStringLiteral("A")));

    test_support::StoredValues behindItsBack(favourites.ID());
    ASSERT_TRUE(behindItsBack.setValue(idsKey, QStringList{"sentinel"}));
    favourites.add(QStringLiteral("a"));
    favourites.add(QString());
    favourites.remove(QStringLiteral("absent"));
    favourites.remove(QString());
    EXPECT_EQ(storedIds(favourites), QVariant(QStringList{"sentinel"}));
    EXPECT_EQ(spies.added.count(), 2);
    EXPECT_EQ(spies.removed.count(), 0);

    favourites.remove(QStringLiteral("b"));
    ASSERT_EQ(spies.removed.count(), 1);
    EXPECT_EQ(spies.removed.at(0).at(0).toString(), QStringLiteral("b"));
    EXPECT_EQ(storedIds(favourites), QVariant(QStringList{"a"}));
    favourites.remove(QStringLiteral("a"));
    EXPECT_EQ(storedIds(favourites), QVariant(QStringList()));
    EXPECT_TRUE(favourites.idSet().empty());
    EXPECT_EQ(spies.resetted.count(), 0);
}

// A load replaces the set with what is stored, drops repeats and empty ids, reads values of any other type as
// none, and always signals one reset and nothing else; the store is left as it was.
TEST(FavouriteBackgrounds, LoadingTakesTheStoredListAndDefaultsForAnythingElse)
{
    struct Case
    {
        char const* name;
        QVariant stored; // invalid: never stored
        std::set<QString> expected;
    };
    Case const cases[] = {
        {"repeats collapse", QStringList{"x", "x", "y"}, ids({"x", "y"})},
        {"never stored", QVariant(), {}},
        {"empty ids dropped", QStringList{"", "z"}, ids({"z"})},
        {"a list of strings", QVariantList{QStringLiteral("q"), QStringLiteral("p")}, ids({"p", "q"})},
        {"a list with a number", QVariantList{QStringLiteral("q"), 7}, {}},
        {"a lone string", QStringLiteral("x"), {}},
        {"a number", 42, {}},
        {"bytes", QByteArray("x,y"), {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::StoredVariants seed;
        seed.initIntoSettings();
        if (c.stored.isValid()) {
            ASSERT_TRUE(seed.setValue(idsKey, c.stored));
        }

        FavouriteBackgrounds favourites;
        favourites.add(QStringLiteral("before"));
        Spies spies(favourites);
        favourites.load(seed.ID());
        EXPECT_EQ(favourites.idSet(), c.expected);
        EXPECT_EQ(spies.resetted.count(), 1);
        EXPECT_EQ(spies.added.count(), 0);
        EXPECT_EQ(spies.removed.count(), 0) << "the previous contents go without removed signals";
        EXPECT_EQ(seed.stored(idsKey), c.stored);
    }
}

// saveToSettings without `full` writes nothing and reports success; with it the ids are written.
TEST(FavouriteBackgrounds, SavingWritesOnlyWhenFull)
{
    FavouriteBackgrounds favourites;
    favourites.add(QStringLiteral("m"));
    test_support::StoredValues behindItsBack(favourites.ID());
    ASSERT_TRUE(behindItsBack.setValue(idsKey, QStringList{"sentinel"}));
    EXPECT_TRUE(favourites.saveToSettings(false));
    EXPECT_EQ(storedIds(favourites), QVariant(QStringList{"sentinel"}));
    EXPECT_TRUE(favourites.save(true));
    EXPECT_EQ(storedIds(favourites), QVariant(QStringList{"m"}));

    // The first save of favourites that never changed makes their object, with an empty list.
    FavouriteBackgrounds fresh;
    EXPECT_TRUE(fresh.save(true));
    ASSERT_GT(fresh.ID(), 0);
    EXPECT_EQ(storedIds(fresh), QVariant(QStringList()));
}

// b, a, b marked in one start of the program, linked as the library's root links them; the next start finds a, b.
TEST(FavouriteBackgrounds, KeptAcrossARestart)
{
    {
        FavouriteBackgrounds favourites;
        favourites.add(QStringLiteral("b"));
        favourites.add(QStringLiteral("a"));
        favourites.add(QStringLiteral("b"));
        test_support::StoredValues owner(ownerNode);
        ASSERT_TRUE(owner.setObjectID(linkField, favourites.ID(), false));
    }
    test_support::runChild("FavouritesComeBackAfterARestart");
}

TEST(Child, DISABLED_FavouritesComeBackAfterARestart)
{
    test_support::StoredValues owner(ownerNode);
    int const id = owner.getObjectID(linkField);
    ASSERT_GT(id, 0);
    FavouriteBackgrounds favourites;
    Spies spies(favourites);
    favourites.load(id);
    EXPECT_EQ(favourites.idSet(), ids({"a", "b"}));
    EXPECT_EQ(spies.resetted.count(), 1);
    EXPECT_EQ(storedIds(favourites), QVariant(QStringList{"a", "b"}));
}

// Without a store the set still changes and signals, and a full save reports the failure.
TEST(FavouriteBackgrounds, AStoreThatCannotBeOpenedLosesOnlyThePersistence)
{
    test_support::TempFolder dataHome;
    test_support::runChild("FavouritesWithoutAStore", QString::fromStdString(dataHome.str()));
}

TEST(Child, DISABLED_FavouritesWithoutAStore)
{
    ASSERT_NO_FATAL_FAILURE(test_support::makeSettingsStoreUnopenable());
    FavouriteBackgrounds favourites;
    Spies spies(favourites);
    favourites.add(QStringLiteral("a"));
    EXPECT_EQ(favourites.idSet(), ids({"a"}));
    EXPECT_EQ(spies.added.count(), 1);
    EXPECT_FALSE(favourites.save(true));
    EXPECT_TRUE(favourites.saveToSettings(false));
    favourites.remove(QStringLiteral("a"));
    EXPECT_EQ(spies.removed.count(), 1);
}

} // namespace favourite_backgrounds_test

VZ_USE_TEST_MAIN(core_application);
