// "Download All" in the effects browser, from a Python HTTP server on 127.0.0.1 standing for the store: a click on
// the entry's tile starts the pack's download, the tile shows its ring while it runs (also after the pack was left
// and opened again) and the pack's effects fill the grid when it has arrived; a second click while it runs asks
// nothing more, and a download that stalls ends with the entry idle again.

#include "libcore/network/timeouts.h"
#include "tests/core/facade/effect_pack_server.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/browser_fixture.h"
#include "ui/tools/effects/download_item_view.h"

#include <cstdlib>
#include <filesystem>
#include <string>

VZ_USE_TEST_MAIN(interface_application);

namespace effects_browser {

using ui::tools::effects::DownloadItemView;

class BrowserDownloads : public BrowserTest
{
protected:
    static void SetUpTestSuite()
    {
        server_ = new test_support::ScriptedHttpServer;
        setenv("VZ_DOWNLOAD_SITE", ("http://127.0.0.1:" + std::to_string(server_->port())).c_str(), 1);
        // A stalled body ends in four seconds rather than a minute.
        saved_ = core::network::requestTimeouts();
        core::network::setRequestTimeouts({std::chrono::milliseconds(5000), std::chrono::milliseconds(4000)});
    }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
        unsetenv("VZ_DOWNLOAD_SITE");
        core::network::setRequestTimeouts(saved_);
    }

    // A pack the catalogue knows from its store record, downloadable from the server's path.
    int storePack(std::string const& name, std::string const& path)
    {
        int const id = effect_pack_server::knownPack(*facades, std::filesystem::path(dir.path().toStdString()), name,
                                                     effect_pack_server::nextForeignId(), server_->url(path));
        EXPECT_GE(id, 0) << name;
        madePacks << id;
        settle();
        return id;
    }

    DownloadItemView* downloadTile() const
    {
        return qobject_cast<DownloadItemView*>(view->grid()->itemView(presenter()->downloadItem()));
    }

    // A click where the pointer would land on the tile: on the button at its centre.
    static void clickTile(QWidget* tile)
    {
        QPoint const centre = tile->rect().center();
        QWidget* const target = tile->childAt(centre);
        test_support::pointerClick(target ? target : tile, Qt::LeftButton, Qt::NoModifier,
                                   target ? target->mapFrom(tile, centre) : centre);
    }

    std::size_t requestsFor(std::string const& path) const
    {
        std::string const log = server_->requests();
        std::string const line = "GET " + path + "\n";
        std::size_t count = 0;
        for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + line.size()))
            ++count;
        return count;
    }

    static inline test_support::ScriptedHttpServer* server_ = nullptr;
    static inline core::network::RequestTimeouts saved_;
};

TEST_F(BrowserDownloads, AClickOnDownloadAllBringsThePackAndItsEffectsFillTheGrid)
{
    int const foreignId = effect_pack_server::nextForeignId();
    std::string const address = server_->url("/file/winter.zip");
    int const packId = effect_pack_server::knownPack(*facades, std::filesystem::path(dir.path().toStdString()),
                                                     "Winter", foreignId, address);
    ASSERT_GE(packId, 0);
    madePacks << packId;
    QList<EffectHash> const hashes = effect_pack_server::writePack(
        std::filesystem::path(dir.filePath(QStringLiteral("scratch")).toStdString()), server_->folder() / "winter.zip",
        effect_pack_server::packJson("Winter", foreignId, address), {"Ice", "Frost"});
    addedEffects << hashes;

    openBrowser(addStackObject());
    presenter()->changeOpenedPack(packNamed(QStringLiteral("Winter")));
    settle();
    ASSERT_EQ(shownItemNames(), (QStringList{QStringLiteral("Winter seed"), QStringLiteral("<download>")}));
    DownloadItemView* const tile = downloadTile();
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->isEnabled());
    EXPECT_EQ(tile->name(), QStringLiteral("Download All"));
    EXPECT_FALSE(tile->isDownloading());

    // The entry shows the download while it runs (it may be over within one turn of the event loop); the server is
    // asked once.
    std::shared_ptr<ui::tools::effects::DownloadInfo> const info = presenter()->downloadItem()->downloadInfo();
    bool shown = false;
    QObject::connect(info.get(), &ui::tools::effects::DownloadInfo::downloadingChanged,
                     [&] { shown = shown || info->isDownloading(); });
    clickTile(tile);
    ASSERT_TRUE(waitFor([&] { return shown; }));
    ASSERT_TRUE(waitFor([&] { return !info->isDownloading(); }, 30000));
    ASSERT_TRUE(core::video::effects::Explorer::instance()->waitForJobs(30000));
    ASSERT_TRUE(waitFor([&] {
        settle();
        QStringList const names = shownItemNames();
        return names.contains(QStringLiteral("Ice")) && names.contains(QStringLiteral("Frost"));
    }));
    EXPECT_EQ(requestsFor("/file/winter.zip"), 1u);
    // Ended: the entry is idle, its progress reset, and it stays last.
    EXPECT_EQ(info->downloaded(), 0);
    EXPECT_EQ(info->size(), -1);
    EXPECT_EQ(shownItemNames().last(), QStringLiteral("<download>"));
}

TEST_F(BrowserDownloads, TheRingFollowsARunningDownloadOverLeavingThePackAndGoesWhenItStalls)
{
    // A body announced 1 MiB longer than it is: the download shows its first part, sent late enough for the
    // network's progress report, then stalls until the downloader gives up on it.
    std::string const path = "/stall/40000/400";
    int const packId = storePack("Stalling", path);
    ASSERT_GE(packId, 0);

    openBrowser(addStackObject());
    InfoPtr const pack = packNamed(QStringLiteral("Stalling"));
    presenter()->changeOpenedPack(pack);
    settle();
    ASSERT_NE(downloadTile(), nullptr);
    clickTile(downloadTile());
    std::shared_ptr<ui::tools::effects::DownloadInfo> const info = presenter()->downloadItem()->downloadInfo();
    ASSERT_TRUE(waitFor([&] { return info->downloaded() == 40000; }, 10000));
    EXPECT_EQ(info->size(), 40000 + (1 << 20));
    ASSERT_TRUE(waitFor([&] { return downloadTile() && downloadTile()->isDownloading(); }));
    EXPECT_NEAR(downloadTile()->progress(), 40000.0 / (40000 + (1 << 20)), 1e-3);
    test_support::keepPicture(test_support::widgetPicture(*view), "effects_browser_pack_stalling");

    // A second click while it runs asks nothing more.
    clickTile(downloadTile());
    settle();
    EXPECT_EQ(requestsFor(path), 1u);

    // Back at the top level the entry lets go of the download; opened again, it shows the running one.
    presenter()->closeOpenedPack();
    settle();
    EXPECT_FALSE(info->isDownloading());
    presenter()->changeOpenedPack(pack);
    settle();
    ASSERT_TRUE(info->isDownloading());
    EXPECT_EQ(info->downloaded(), 40000);

    // The stall ends the download as a failure: the entry is idle again and nothing was added.
    ASSERT_TRUE(waitFor([&] { return !info->isDownloading(); }, 20000));
    settle();
    EXPECT_EQ(info->downloaded(), 0);
    EXPECT_EQ(info->size(), -1);
    EXPECT_EQ(shownItemNames(), (QStringList{QStringLiteral("Stalling seed"), QStringLiteral("<download>")}));
    ASSERT_NE(downloadTile(), nullptr);
    EXPECT_FALSE(downloadTile()->isDownloading());
}

} // namespace effects_browser
