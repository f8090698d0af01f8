// The background library's root over the test's data home and settings store, and the engine root that owns it:
// its start-up clears what an earlier run left half-written, a deleted background leaves the favourites, and the
// favourites come back at the next start, also of a whole engine root in a second process.

#include "libcore/video/virtual_background/core.h"

#include "core/core/core.h"
#include "libcore/network/download_manager.h"
#include "libcore/network/manager.h"
#include "libcore/network/web/api/client.h"
#include "libcore/settings/network.h"
#include "libcore/video/virtual_background/background_download_manager.h"
#include "libcore/video/virtual_background/background_explorer.h"
#include "libcore/video/virtual_background/downloadable_backgrounds_explorer.h"
#include "libcore/video/virtual_background/favourite_backgrounds.h"
#include "libcore/video/virtual_background/thumbnail_manager.h"
#include "tests/libcore/video/virtual_background/library_core/library_core_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_root.h"
#include "tests/support/stored_values.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <set>

VZ_USE_TEST_MAIN(gui_application);

namespace vb = core::video::virtual_background;

namespace library_core_test {

using namespace library_core_fixture;

std::set<QString> idSetOf(std::initializer_list<char const*> ids)
{
    std::set<QString> set;
    for (char const* id : ids)
        set.insert(QString::fromUtf8(id));
    return set;
}

// What the engine root hands the library: its transfers and the web API client.
struct Services
{
    core::settings::Network network;
    core::network::Manager manager{&network};
    core::network::web::api::Client client{&manager};
    core::network::DownloadManager transfers{&manager};
};

class LibraryRoot : public LibraryCoreTest
{
protected:
    Services services_;
};

TEST_F(LibraryRoot, ALeftoverTempFolderIsGoneAndItsFilesAreNeverListed)
{
    ASSERT_NO_FATAL_FAILURE(writePng(threeBands(), userFolder() + "/.temp/Half__t1.png"));
    ASSERT_NO_FATAL_FAILURE(writePng(threeBands(), downloadedFolder() + "/.temp/Half__t2.png"));
    ASSERT_NO_FATAL_FAILURE(writePng(threeBands(), userFolder() + "/Kept__k1.png"));
    vb::Core library(&services_.transfers, &services_.client);
    EXPECT_FALSE(QFileInfo::exists(userFolder() + "/.temp"));
    EXPECT_FALSE(QFileInfo::exists(downloadedFolder() + "/.temp"));
    std::list<vb::BackgroundInfo> const infos = library.backgroundExplorer()->infoList();
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos.front().id, "k1");
    // Every part is there and wired to the same catalogue and list.
    EXPECT_NE(library.backgroundDownloadManager(), nullptr);
    EXPECT_EQ(library.downloadableBackgroundsExplorer()->status(),
              vb::DownloadableBackgroundsExplorer::Status::NotLoaded);
    ASSERT_NE(library.thumbnailManager(), nullptr);
    EXPECT_EQ(library.thumbnailManager()->load("k1", QSize(10, 10)).size(), QSize(10, 10));
    EXPECT_TRUE(library.favouriteBackgrounds()->idSet().empty());
}

// Deleting a favourite background reaches the favourites through the event loop, and they store the shorter list.
TEST_F(LibraryRoot, ADeletedFavouriteBackgroundLeavesTheFavourites)
{
    for (char const* id : {"f1", "f2"})
        ASSERT_NO_FATAL_FAILURE(writePng(threeBands(), userFolder() + QString("/B__%1.png").arg(id)));
    vb::Core library(&services_.transfers, &services_.client);
    vb::IFavouriteBackgrounds* favourites = library.favouriteBackgrounds();
    favourites->add("f1");
    favourites->add("f2");
    QSignalSpy removed(favourites, &vb::IFavouriteBackgrounds::removed);
    ASSERT_TRUE(vb::removeBackgroundAsUser("f1", *library.backgroundExplorer()));
    EXPECT_TRUE(favourites->contains("f1")) << "the removal comes queued";
    ASSERT_TRUE(removed.wait(5000));
    EXPECT_EQ(favourites->idSet(), idSetOf({"f2"}));
    auto const* stored = dynamic_cast<vb::FavouriteBackgrounds*>(favourites);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(test_support::StoredVariants(stored->ID()).stored("background_ids"), QVariant(QStringList{"f2"}));
}

// A full save makes the favourites' object and links it; a fresh library bound to the same object finds them.
TEST_F(LibraryRoot, TheFavouritesAreSavedAndLoadedThroughTheLink)
{
    int bound = -1;
    {
        vb::Core library(&services_.transfers, &services_.client);
        library.favouriteBackgrounds()->add("b");
        library.favouriteBackgrounds()->add("a");
        ASSERT_TRUE(library.saveToSettings(true));
        bound = library.ID();
        ASSERT_GT(bound, 0);
        int const link = library.getObjectID(vb::Core::setting_fields::favourites);
        ASSERT_GT(link, 0);
        EXPECT_EQ(test_support::StoredVariants(link).stored("background_ids"), QVariant(QStringList{"a", "b"}));
    }
    vb::Core fresh(&services_.transfers, &services_.client);
    QSignalSpy resetted(fresh.favouriteBackgrounds(), &vb::IFavouriteBackgrounds::resetted);
    fresh.load(bound);
    EXPECT_EQ(resetted.count(), 1);
    EXPECT_EQ(fresh.favouriteBackgrounds()->idSet(), idSetOf({"a", "b"}));
}

// Favourites marked in one run of the engine root are there in the next run, in another process.
TEST(EngineRootBackgroundLibrary, FavouritesSurviveARestartOfTheEngineRoot)
{
    test_support::TempFolder dataHome;
    QString const home = QString::fromStdString(dataHome.str());
    test_support::runChild("EngineRootMarksFavourites", home);
    test_support::runChild("EngineRootFindsFavourites", home);
}

TEST(Child, DISABLED_EngineRootMarksFavourites)
{
    test_support::Root r;
    vb::ICore* library = r.root->virtualBackgroundCore();
    ASSERT_NE(library, nullptr);
    EXPECT_NE(library->backgroundExplorer(), nullptr);
    EXPECT_NE(library->backgroundDownloadManager(), nullptr);
    EXPECT_NE(library->downloadableBackgroundsExplorer(), nullptr);
    EXPECT_NE(library->thumbnailManager(), nullptr);
    ASSERT_NE(library->favouriteBackgrounds(), nullptr);
    EXPECT_TRUE(library->favouriteBackgrounds()->idSet().empty());
    library->favouriteBackgrounds()->add("b");
    library->favouriteBackgrounds()->add("a");
    library->favouriteBackgrounds()->add("b");
}

TEST(Child, DISABLED_EngineRootFindsFavourites)
{
    test_support::Root r;
    EXPECT_EQ(r.root->virtualBackgroundCore()->favouriteBackgrounds()->idSet(), idSetOf({"a", "b"}));
}

} // namespace library_core_test
