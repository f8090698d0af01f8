// Favourites over the real background catalogue, wired as the background library's root wires them: a
// background deleted from the catalogue leaves the favourites, in the store too, and stays gone after a restart.

#include "libcore/video/virtual_background/background_explorer.h"
#include "libcore/video/virtual_background/favourite_backgrounds.h"

#include "tests/platform/av/audio_fixtures.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/stored_values.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <thread>

namespace favourite_backgrounds_catalogue_test {

using core::video::virtual_background::BackgroundExplorer;
using core::video::virtual_background::FavouriteBackgrounds;
using core::video::virtual_background::IFavouriteBackgrounds;

QString const ownerNode = QStringLiteral("favourite_backgrounds_catalogue_owner");
QString const linkField = QStringLiteral("favourite_backgrounds");

QVariant storedList(FavouriteBackgrounds const& favourites)
{
    return test_support::StoredVariants(favourites.ID()).stored(QStringLiteral("background_ids"));
}

// A user background imported from a picture ffmpeg makes.
QString importPicture(BackgroundExplorer& explorer, test_support::TempFolder const& folder, QString const& colour)
{
    QString const path = QString::fromStdString((folder.path() / (colour.toStdString() + ".png")).string());
    test_support::audio_files::make(
        path, {"-f", "lavfi", "-i", QStringLiteral("color=c=%1:size=64x36").arg(colour), "-frames:v", "1"});
    return core::video::virtual_background::importUserBackground(path, explorer).id;
}

TEST(FavouriteBackgroundsCatalogue, ARemovedBackgroundLeavesTheFavourites)
{
    test_support::TempFolder folder;
    BackgroundExplorer explorer(core::video::virtual_background::collectBackgroundInfos());
    QString const red = importPicture(explorer, folder, QStringLiteral("red"));
    QString const blue = importPicture(explorer, folder, QStringLiteral("blue"));
    ASSERT_FALSE(red.isEmpty());
    ASSERT_FALSE(blue.isEmpty());
    ASSERT_NE(red, blue);

    {
        FavouriteBackgrounds favourites;
        QObject::connect(&explorer, &BackgroundExplorer::removed, &favourites, &IFavouriteBackgrounds::remove,
                         Qt::QueuedConnection);
        QSignalSpy removed(&favourites, &IFavouriteBackgrounds::removed);
        favourites.add(red);
        favourites.add(blue);
        // Ids are not checked against the catalogue.
        favourites.add(QStringLiteral("kept"));
        test_support::StoredValues owner(ownerNode);
        ASSERT_TRUE(owner.setObjectID(linkField, favourites.ID(), false));

        ASSERT_TRUE(core::video::virtual_background::removeBackgroundAsUser(red, explorer));
        EXPECT_TRUE(favourites.contains(red)) << "the removal arrives queued, on the favourites' thread";
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !favourites.contains(red); }));
        QStringList remaining{blue, QStringLiteral("kept")};
        remaining.sort();
        EXPECT_EQ(storedList(favourites), QVariant(remaining));

        // A removal on another thread reaches the favourites on theirs.
        std::thread([&] { EXPECT_TRUE(explorer.remove(blue)); }).join();
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !favourites.contains(blue); }));
        EXPECT_EQ(removed.count(), 2);
        EXPECT_EQ(storedList(favourites), QVariant(QStringList{"kept"}));
    }
    test_support::runChild("OnlyTheKeptFavouriteComesBack");
}

TEST(Child, DISABLED_OnlyTheKeptFavouriteComesBack)
{
    test_support::StoredValues owner(ownerNode);
    FavouriteBackgrounds favourites;
    favourites.load(owner.getObjectID(linkField));
    EXPECT_EQ(favourites.idSet(), std::set<QString>{QStringLiteral("kept")});
}

} // namespace favourite_backgrounds_catalogue_test

VZ_USE_TEST_MAIN(core_application);
