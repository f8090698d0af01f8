// Pack downloads through the effect catalogue facade on a real engine root, from a Python HTTP server on 127.0.0.1
// that stands for the effect store: a pack known to the catalogue by its store record is fetched by its ID, its
// progress comes as plain numbers, and its effects arrive in that pack; bad answers change nothing.

#include "core/facade/effect_catalog.h"
#include "tests/core/facade/effect_pack_server.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QUrl>

#include <cstdlib>
#include <set>
#include <string>

// Registers packs in the catalogue, starts their downloads by pack ID and checks the signals, the
// catalogue and the server's request log afterwards. The usual path is a pack record made by
// knownPack, startPackDownload, a wait for packDownloadFinished that runs the event loop, then
// waitForJobs before the catalogue is read. The answer to a start tells only whether the download
// began; success or failure arrives later as the second argument of the finished signal. Spies are
// therefore connected before the start they watch.
VZ_USE_TEST_MAIN(gui_application);

namespace effect_catalog_pack_downloads_test {

using core::facade::EffectCatalog;
using effect_catalog_fixture::EffectHash;
using Start = EffectCatalog::PackDownloadStart;

class EffectCatalogPackDownloads : public effect_pack_server::PackServerFixture
{
};

TEST_F(EffectCatalogPackDownloads, APackFetchedByItsIdReportsItsProgressAndItsEffectsArriveInIt)
{
    // The same foreign ID and address go into the catalogue's record and into the pack's own JSON,
    // and the effects are expected under the ID of that record.
    int const foreignId = nextForeignId();
    std::string const address = url("/file/holidays.zip");
    int const packId = knownPack("Holidays", foreignId, address);
    ASSERT_GE(packId, 0);
    QList<EffectHash> const hashes =
        writePack(server_->folder() / "holidays.zip", packJson("Holidays", foreignId, address), {"Snow", "Tree"});
    // Read from the finished archive, so it is the exact body length that both progress numbers
    // must end on.
    qint64 const size = static_cast<qint64>(std::filesystem::file_size(server_->folder() / "holidays.zip"));

    QSignalSpy started(&catalog, &EffectCatalog::packDownloadStarted);
    QSignalSpy progress(&catalog, &EffectCatalog::packDownloadProgressChanged);
    QSignalSpy finished(&catalog, &EffectCatalog::packDownloadFinished);
    QSignalSpy added(&facades.effects(), &core::facade::Effects::effectAdded);
    ASSERT_EQ(catalog.startPackDownload(packId), Start::Started);
    // Reports are queued: none during the call.
    EXPECT_EQ(started.count(), 0);
    // The progress is there as soon as the start returns, ahead of the first signal, and a second
    // start of the same pack is turned away while the first runs.
    EXPECT_TRUE(catalog.packDownloadProgress(packId).has_value());
    EXPECT_EQ(catalog.startPackDownload(packId), Start::AlreadyRunning);

    ASSERT_TRUE(finished.wait(20000));
    // Exactly one report, so the start answered with AlreadyRunning announced nothing.
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started.at(0).at(0).toInt(), packId);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), packId);
    EXPECT_TRUE(finished.at(0).at(1).toBool());
    // The last progress is the whole file, as plain numbers of the pack.
    ASSERT_GE(progress.count(), 1);
    EXPECT_EQ(progress.last().at(0).toInt(), packId);
    EXPECT_EQ(progress.last().at(1).toLongLong(), size);
    EXPECT_EQ(progress.last().at(2).toLongLong(), size);
    EXPECT_FALSE(catalog.packDownloadProgress(packId).has_value()) << "the download is over";

    // Its effects arrive in the catalogue, in the pack that was asked for.
    ASSERT_TRUE(core::video::effects::Explorer::instance()->waitForJobs(30000));
    // The jobs may be done while their effectAdded reports still wait in the event loop. Up to 100
    // waits of 200 ms give them 20 seconds; a wait that times out is no failure, as the lookups
    // below decide.
    for (int i = 0; i < 100 && added.count() < hashes.size(); ++i)
        added.wait(200);
    for (EffectHash const& hash : hashes) {
        auto const effect = catalog.effect(hash);
        ASSERT_TRUE(effect.has_value());
        EXPECT_EQ(effect->packId, packId);
    }
    // The pack can be fetched again once done.
    EXPECT_EQ(catalog.startPackDownload(packId), Start::Started);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(finished.last().at(1).toBool());
}

TEST_F(EffectCatalogPackDownloads, PacksThatCannotBeFetchedAreRefusedWithoutARequest)
{
    std::string const port = std::to_string(server_->port());
    struct Case
    {
        char const* what;
        std::string address;
        bool downloadable;
        Start expected;
    };
    Case const cases[] = {
        {"not offered for download", url("/file/a.zip"), false, Start::NotDownloadable},
        {"no download address", "", true, Start::NotDownloadable},
        {"another host", "http://localhost:" + port + "/file/a.zip", true, Start::AddressRefused},
        {"another scheme on the store's host", "https://127.0.0.1:" + port + "/file/a.zip", true,
         Start::AddressRefused},
        {"not http", "ftp://127.0.0.1:" + port + "/file/a.zip", true, Start::AddressRefused},
    };
    // The length of the log so far; the substr at the end then shows just the requests made since.
    std::size_t const before = server_->requests().size();
    QSignalSpy started(&catalog, &EffectCatalog::packDownloadStarted);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        int const packId = knownPack(c.what, nextForeignId(), c.address, c.downloadable);
        ASSERT_GE(packId, 0);
        EXPECT_EQ(catalog.startPackDownload(packId), c.expected);
        EXPECT_FALSE(catalog.packDownloadProgress(packId).has_value());
    }
    EXPECT_EQ(catalog.startPackDownload(-1), Start::NotDownloadable);
    EXPECT_EQ(catalog.startPackDownload(987654), Start::NotDownloadable) << "no such pack";
    // Reports are queued, so without running the event loop a count of zero would prove nothing.
    settle();
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(server_->requests().substr(before), "");
}

TEST_F(EffectCatalogPackDownloads, DamagedForeignHugeOrOffHostAnswersEndAsFailuresAndChangeNothing)
{
    int const foreignId = nextForeignId();
    // A whole pack the bad answers are made of.
    writePack(server_->folder() / "whole.zip", packJson("Whole", foreignId, url("/file/whole.zip")), {"Whole"});
    std::string const whole = test_support::fileBytes(server_->folder() / "whole.zip");
    // A ZIP archive keeps its directory at the end, so the first half alone has lost it.
    test_support::writeFile(server_->folder() / "truncated.zip", whole.substr(0, whole.size() / 2));
    effects_test::makeZip(server_->folder() / "foreign.zip", {{"readme.txt", "no pack here"}});
    test_support::writeFile(server_->folder() / "picture.zip",
                            effects_test::imageBytes(effects_test::filledImage(4, 4, Qt::blue), "PNG").toStdString());
    std::string const offHost = "http://localhost:" + std::to_string(server_->port()) + "/file/whole.zip";
    // The target is percent-encoded to stay one query value. The redirecting address itself is on
    // the store's host, so the start accepts it and the refusal comes during the download.
    auto const redirectTo = [](std::string const& target) {
        return url("/redirect?to=" + QUrl::toPercentEncoding(QString::fromStdString(target)).toStdString());
    };
    struct Case
    {
        char const* what;
        std::string address;
    };
    // Each of these passes the checks at the start and fails later. The announced size is 256 *
    // 1048576 + 1 = 268435457 bytes, one above the limit.
    Case const cases[] = {
        {"a damaged pack file", url("/file/truncated.zip")},
        {"an archive that is no pack", url("/file/foreign.zip")},
        {"a picture", url("/file/picture.zip")},
        {"a body announced above 256 MiB", url("/sized/" + std::to_string((qint64(256) << 20) + 1))},
        {"a redirect to another host", redirectTo(offHost)},
        {"not found", url("/file/missing.zip")},
    };
    QSignalSpy finished(&catalog, &EffectCatalog::packDownloadFinished);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        int const packId = knownPack(c.what, nextForeignId(), c.address);
        ASSERT_GE(packId, 0);
        // Taken after knownPack, whose new record is itself a change to the catalogue.
        std::set<std::string> const before = catalogueState();
        ASSERT_EQ(catalog.startPackDownload(packId), Start::Started);
        ASSERT_TRUE(finished.wait(20000));
        EXPECT_EQ(finished.last().at(0).toInt(), packId);
        EXPECT_FALSE(finished.last().at(1).toBool());
        // Lets import jobs and queued reports finish first, so that an effect arriving late would
        // still show in the comparison.
        ASSERT_TRUE(core::video::effects::Explorer::instance()->waitForJobs(30000));
        settle();
        EXPECT_EQ(catalogueState(), before);
    }
    // The redirect's own request line holds the target in encoded form after /redirect, so it does
    // not match this search.
    EXPECT_EQ(server_->requests().find("GET /file/whole.zip"), std::string::npos) << "the other host was never asked";
}

TEST_F(EffectCatalogPackDownloads, AtMostFiveRedirectsWithinTheStoreAreFollowed)
{
    struct Case
    {
        int redirects;
        bool success;
    };
    // Five and six sit on either side of the limit.
    Case const cases[] = {{1, true}, {5, true}, {6, false}};
    QSignalSpy finished(&catalog, &EffectCatalog::packDownloadFinished);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.redirects);
        int const foreignId = nextForeignId();
        std::string const file = "chain" + std::to_string(c.redirects) + ".zip";
        std::string address = url("/file/" + file);
        // Built from the inside out: each turn wraps the address so far, and each redirect
        // followed peels one layer off, the file coming last. The record needs the outermost
        // address, so the pack is registered after the loop.
        for (int i = 0; i < c.redirects; ++i)
            address = url("/redirect?to=" + QUrl::toPercentEncoding(QString::fromStdString(address)).toStdString());
        int const packId = knownPack(file, foreignId, address);
        ASSERT_GE(packId, 0);
        QList<EffectHash> const hashes =
            writePack(server_->folder() / file, packJson(file, foreignId, address), {"Chained"});
        ASSERT_EQ(catalog.startPackDownload(packId), Start::Started);
        ASSERT_TRUE(finished.wait(20000));
        EXPECT_EQ(finished.last().at(1).toBool(), c.success);
        ASSERT_TRUE(core::video::effects::Explorer::instance()->waitForJobs(30000));
        settle();
        // With six redirects the pack's effect must be missing as well, not just the download
        // reported as failed.
        EXPECT_EQ(catalog.effect(hashes.front()).has_value(), c.success);
    }
}

} // namespace effect_catalog_pack_downloads_test
