// The effects panel manager's pack downloads: started by pack ID, shown in a download record while they run, their
// effects arriving in the panel's item model; what cannot be downloaded leaves the record as it was.

#include "tests/core/facade/effect_pack_server.h"
#include "tests/support/test_main.h"
#include "ui/application.h"
#include "ui/tools/effects/effect_item_model.h"
#include "ui/tools/effects/effect_manager.h"

#include <QSignalSpy>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

VZ_USE_TEST_MAIN(interface_application);

namespace effect_manager_pack_downloads_test {

using effect_catalog_fixture::EffectHash;
using ui::tools::effects::DownloadInfo;
using ui::tools::effects::EffectManager;

class EffectManagerPackDownloads : public effect_pack_server::PackServerFixture
{
protected:
    void SetUp() override
    {
        PackServerFixture::SetUp();
        application = std::make_unique<ui::Application>();
        manager = std::make_unique<EffectManager>(&facades, 0);
    }
    void TearDown() override
    {
        manager.reset();
        application.reset();
        PackServerFixture::TearDown();
    }

    // Waits for the record's downloading flag to become the value.
    static bool waitDownloading(DownloadInfo& info, bool downloading)
    {
        QSignalSpy changed(&info, &DownloadInfo::downloadingChanged);
        for (int i = 0; i < 100 && info.isDownloading() != downloading; ++i)
            changed.wait(200);
        return info.isDownloading() == downloading;
    }

    std::unique_ptr<ui::Application> application;
    std::unique_ptr<EffectManager> manager;
};

TEST_F(EffectManagerPackDownloads, TheRecordShowsTheRunningDownloadAndItsEffectsReachTheItemModel)
{
    int const foreignId = nextForeignId();
    std::string const address = url("/file/winter.zip");
    int const packId = knownPack("Winter", foreignId, address);
    ASSERT_GE(packId, 0);
    QList<EffectHash> const hashes =
        writePack(server_->folder() / "winter.zip", packJson("Winter", foreignId, address), {"Ice", "Frost"});
    int const size = int(std::filesystem::file_size(server_->folder() / "winter.zip"));

    auto const info = std::make_shared<DownloadInfo>();
    info->setProgress(3, 4);
    manager->showPackDownload(packId, info);
    // No download runs: the record is reset.
    EXPECT_FALSE(info->isDownloading());
    EXPECT_EQ(info->downloaded(), 0);
    EXPECT_EQ(info->size(), -1);

    int largest = 0;
    int largestSize = -1;
    QObject::connect(info.get(), &DownloadInfo::progressChanged, [&] {
        largest = std::max(largest, info->downloaded());
        largestSize = std::max(largestSize, info->size());
    });
    manager->downloadEffectPack(packId);
    // The record follows at once, before any queued report.
    EXPECT_TRUE(info->isDownloading());
    ASSERT_TRUE(waitDownloading(*info, false));
    EXPECT_EQ(largest, size);
    EXPECT_EQ(largestSize, size);
    // Ended: reset.
    EXPECT_EQ(info->downloaded(), 0);
    EXPECT_EQ(info->size(), -1);

    ASSERT_TRUE(core::video::effects::Explorer::instance()->waitForJobs(30000));
    auto* const items = manager->effectItemCollector();
    for (EffectHash const& hash : hashes) {
        for (int i = 0; i < 100 && !items->itemFromEffectHash(hash); ++i)
            QTest::qWait(50);
        auto const item = items->itemFromEffectHash(hash);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->effectInfo()->packID(), packId);
    }
}

TEST_F(EffectManagerPackDownloads, WhatCannotBeDownloadedLeavesTheRecordResetAndAsksNothing)
{
    std::string const port = std::to_string(server_->port());
    int const notOffered = knownPack("Not offered", nextForeignId(), url("/file/none.zip"), false);
    int const offHost = knownPack("Off host", nextForeignId(), "http://localhost:" + port + "/file/none.zip");
    ASSERT_GE(notOffered, 0);
    ASSERT_GE(offHost, 0);
    std::size_t const before = server_->requests().size();

    auto const info = std::make_shared<DownloadInfo>();
    QSignalSpy changed(info.get(), &DownloadInfo::downloadingChanged);
    for (int const packId : {notOffered, offHost, -1}) {
        SCOPED_TRACE(packId);
        manager->showPackDownload(packId, info);
        manager->downloadEffectPack(packId);
        settle();
        EXPECT_FALSE(info->isDownloading());
    }
    EXPECT_EQ(changed.count(), 0);

    // Without facades nothing is driven: the record shows no download.
    EffectManager alone(nullptr, 0);
    info->setProgress(1, 2);
    alone.showPackDownload(notOffered, info);
    alone.downloadEffectPack(notOffered);
    settle();
    EXPECT_FALSE(info->isDownloading());
    EXPECT_EQ(server_->requests().substr(before), "");
}

} // namespace effect_manager_pack_downloads_test
