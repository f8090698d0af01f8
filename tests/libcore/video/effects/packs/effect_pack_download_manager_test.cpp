// Pack downloads from a Python HTTP server on 127.0.0.1 that stands for the effect store, into the real catalogue
// of the test's temporary home.

#include "libcore/video/effects/effect_pack_download_manager.h"

#include "libcore/misc/identity.h"
#include "libcore/network/manager.h"
#include "libcore/network/timeouts.h"
#include "libcore/settings/network.h"
#include "tests/libcore/network/event_loop.h"
#include "tests/libcore/video/effects/explorer/explorer_fixture.h"
#include "tests/support/http_servers.h"
#include "tests/support/test_main.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

using core::video::effects::EffectPackDownloadManager;
using core::video::effects::IProgress;
using namespace explorer_test;
using network_test::spinUntil;

namespace {

// What one download reported, in order, whatever thread reported it.
class Events
{
public:
    void add(std::string const& line)
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        m_lines.push_back(line);
    }
    std::vector<std::string> lines() const
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        return m_lines;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// An effect package of the pack's subcategory.
Package effect(std::string const& name)
{
    Package package;
    package.name = name;
    package.subcategory = "Holidays";
    return package;
}

class PackDownloads : public CatalogueTest
{
protected:
    static void SetUpTestSuite()
    {
        server_ = new test_support::ScriptedHttpServer;
        // The store is the test's server; addresses anywhere else are not the store's.
        setenv("VZ_DOWNLOAD_SITE", ("http://127.0.0.1:" + std::to_string(server_->port())).c_str(), 1);
        // A body that stops moving ends the transfer after this long.
        saved_ = core::network::requestTimeouts();
        core::network::setRequestTimeouts({std::chrono::milliseconds(5000), std::chrono::milliseconds(1500)});
        network_ = new core::settings::Network();
        manager_ = new core::network::Manager(network_);
    }
    static void TearDownTestSuite()
    {
        delete manager_;
        delete network_;
        delete server_;
        core::network::setRequestTimeouts(saved_);
        unsetenv("VZ_DOWNLOAD_SITE");
    }

    void SetUp() override
    {
        CatalogueTest::SetUp();
        startSettled();
        downloads = std::make_unique<EffectPackDownloadManager>(manager_);
        QObject::connect(downloads.get(), &EffectPackDownloadManager::downloadingStarted,
                         [this](int id, QString const& url) { events.add(line("started", id, url)); });
        QObject::connect(downloads.get(), &EffectPackDownloadManager::downloadingFinished,
                         [this](int id, QString const& url) { events.add(line("finished", id, url)); });
    }
    void TearDown() override
    {
        downloads.reset();
        QCoreApplication::processEvents();
        CatalogueTest::TearDown();
    }

    static std::string line(char const* what, int id, QString const& url)
    {
        return std::string(what) + " " + std::to_string(id) + " " + url.toStdString();
    }

    static QString url(std::string const& path) { return QString::fromStdString(server_->url(path)); }

    // A pack file the server hands out as /file/<name>; its effects' bytes come back.
    std::vector<QByteArray> servePack(std::string const& name, std::vector<Package> const& packages,
                                      std::string const& json)
    {
        auto const effects = packageBytes(scratch(), packages);
        std::vector<effects_test::Member> members{{"effect_pack_info.json", QByteArray::fromStdString(json)}};
        for (std::size_t i = 0; i < effects.size(); ++i)
            members.push_back({"effect" + std::to_string(i) + ".vzv", effects[i]});
        effects_test::makeZip(server_->folder() / name, members);
        return effects;
    }

    static std::string packJson(int foreignId)
    {
        return R"({"name": "Holiday pack", "foreign_id": )" + std::to_string(foreignId) +
               R"(, "web_page_url": "https://store/holidays", "download_url": "", "is_downloadable": true})";
    }

    // Follows a progress object's signals into the events.
    void follow(std::shared_ptr<IProgress> const& progress, char const* name)
    {
        std::string const prefix = name;
        QObject::connect(progress.get(), &IProgress::progress, [this, prefix](qint64 loaded, qint64 total) {
            events.add(prefix + " progress " + std::to_string(loaded) + " " + std::to_string(total));
        });
        QObject::connect(progress.get(), &IProgress::finished,
                         [this, prefix](bool success) { events.add(prefix + " done " + (success ? "1" : "0")); });
    }

    int finishedCount() const
    {
        int count = 0;
        for (auto const& l : events.lines())
            count += l.rfind("finished ", 0) == 0 ? 1 : 0;
        return count;
    }

    bool waitFinished(int count = 1, int timeoutMs = 20000)
    {
        return spinUntil([&] { return finishedCount() >= count; }, timeoutMs);
    }

    // The events other than the transfer's own progress lines before the last one.
    std::vector<std::string> milestones() const
    {
        std::vector<std::string> kept;
        for (auto const& l : events.lines()) {
            if (l.find(" progress ") == std::string::npos)
                kept.push_back(l);
        }
        return kept;
    }

    static std::string requestsSince(std::size_t offset) { return server_->requests().substr(offset); }

    static test_support::ScriptedHttpServer* server_;
    static core::settings::Network* network_;
    static core::network::Manager* manager_;
    static core::network::RequestTimeouts saved_;

    std::unique_ptr<EffectPackDownloadManager> downloads;
    Events events;
};

test_support::ScriptedHttpServer* PackDownloads::server_ = nullptr;
core::settings::Network* PackDownloads::network_ = nullptr;
core::network::Manager* PackDownloads::manager_ = nullptr;
core::network::RequestTimeouts PackDownloads::saved_;

TEST_F(PackDownloads, APackFromTheStoreEndsInTheCatalogueWithItsEffectsOnDisk)
{
    auto const effects = servePack("holidays.zip", {effect("Snow"), effect("Tree")}, packJson(77));
    QString const address = url("/file/holidays.zip");
    qint64 const size = static_cast<qint64>(std::filesystem::file_size(server_->folder() / "holidays.zip"));
    int const packId = storage()->createEffectPack(QStringLiteral("Holiday pack"), QString(), address, true, 77);
    ASSERT_GE(packId, 0);

    auto const progress = downloads->download(packId);
    ASSERT_TRUE(progress);
    follow(progress, "p");
    EXPECT_EQ(downloads->progressOf(packId), progress);
    // Started by address, a download belongs to no pack.
    EXPECT_FALSE(downloads->progressOf(-1));
    ASSERT_TRUE(waitFinished());

    std::string const n = std::to_string(size);
    auto const all = events.lines();
    ASSERT_GE(all.size(), 4u);
    EXPECT_EQ(all.front(), line("started", packId, address));
    // The last progress is the whole body, then the progress object's end, then the manager's.
    EXPECT_EQ(all[all.size() - 3], "p progress " + n + " " + n);
    EXPECT_EQ(all[all.size() - 2], "p done 1");
    EXPECT_EQ(all.back(), line("finished", packId, address));

    // The pack's effects are files of the catalogue, byte for byte.
    ASSERT_TRUE(Explorer::instance()->waitForJobs(30000));
    for (QByteArray const& bytes : effects) {
        QString const path = Explorer::instance()->effectPath(hashOf(bytes));
        ASSERT_FALSE(path.isEmpty());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), bytes);
        EXPECT_EQ(Explorer::instance()->info(hashOf(bytes), false).effectPackId, packId);
    }

    // The request carried the program's user agent.
    EXPECT_NE(server_->userAgents().find("/file/holidays.zip\t" + core::misc::commonUserAgent().toStdString()),
              std::string::npos)
        << server_->userAgents();

    // Once done, the download is gone, while the progress object keeps its last values.
    EXPECT_FALSE(downloads->progressOf(packId));
    qint64 downloaded = 0, total = 0;
    progress->currentProgress(downloaded, total);
    EXPECT_EQ(downloaded, size);
    EXPECT_EQ(total, size);
}

TEST_F(PackDownloads, AddressesOutsideTheStoreAreRefusedWithoutARequest)
{
    servePack("pack.zip", {effect("Snow")}, packJson(5));
    std::string const port = std::to_string(server_->port());
    struct Case
    {
        char const* what;
        QString address;
    };
    Case const cases[] = {
        {"another host name for the same server",
         QString::fromStdString("http://localhost:" + port + "/file/pack.zip")},
        {"another port", QString::fromStdString("http://127.0.0.1:" + std::to_string(test_support::freeLoopbackPort()) +
                                                "/file/pack.zip")},
        {"another scheme on the same host and port",
         QString::fromStdString("https://127.0.0.1:" + port + "/file/pack.zip")},
        {"a local file", QStringLiteral("file:///etc/passwd")},
        {"ftp", QString::fromStdString("ftp://127.0.0.1:" + port + "/file/pack.zip")},
        {"no address at all", QString()},
        {"not an address", QStringLiteral("http://[::1")},
        {"a host that only starts like the store's",
         QString::fromStdString("http://127.0.0.10:" + port + "/file/pack.zip")},
    };
    std::size_t const before = server_->requests().size();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(downloads->download(c.address));
    }
    // A pack whose store record points elsewhere is refused the same way; a negative id asks nothing.
    int const packId = storage()->createEffectPack(QStringLiteral("Elsewhere"), QString(),
                                                   QStringLiteral("http://localhost:1/pack.zip"), true, 6);
    EXPECT_FALSE(downloads->download(packId));
    EXPECT_FALSE(downloads->download(-1));
    EXPECT_FALSE(downloads->progressOf(-1));

    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    QCoreApplication::processEvents();
    EXPECT_TRUE(events.lines().empty());
    EXPECT_EQ(requestsSince(before), "");
}

TEST_F(PackDownloads, AStoreInClearIsTakenOnlyOnThisMachine)
{
    // A store configured as http on another machine: its answers could be written by anyone on the way.
    struct Case
    {
        char const* store;
        char const* address;
    };
    Case const cases[] = {
        {"http://192.0.2.1:8080", "http://192.0.2.1:8080/file/pack.zip"},
        {"http://store.example", "http://store.example/file/pack.zip"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.store);
        setenv("VZ_DOWNLOAD_SITE", c.store, 1);
        EXPECT_FALSE(downloads->download(QString::fromLatin1(c.address)));
    }
    setenv("VZ_DOWNLOAD_SITE", ("http://127.0.0.1:" + std::to_string(server_->port())).c_str(), 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(events.lines().empty());
}

TEST_F(PackDownloads, RedirectsAreFollowedOnlyWithinTheStore)
{
    auto const effects = servePack("moved.zip", {effect("Moved")}, packJson(8));
    std::string const inside = server_->url("/file/moved.zip");
    std::string const outside = "http://localhost:" + std::to_string(server_->port()) + "/file/moved.zip";
    QString const good = url("/redirect?to=" + QUrl::toPercentEncoding(QString::fromStdString(inside)).toStdString());
    QString const bad = url("/redirect?to=" + QUrl::toPercentEncoding(QString::fromStdString(outside)).toStdString());

    std::size_t const before = server_->requests().size();
    ASSERT_TRUE(downloads->download(good));
    ASSERT_TRUE(waitFinished(1));
    EXPECT_EQ(events.lines().back(), line("finished", storage()->packWithForeignId(8), good));
    EXPECT_FALSE(Explorer::instance()->effectPath(hashOf(effects[0])).isEmpty());

    int const packId = storage()->createEffectPack(QStringLiteral("Redirected"), QString(), bad, true, 9);
    ASSERT_TRUE(downloads->download(packId));
    ASSERT_TRUE(waitFinished(2));
    // Not followed: the redirect answer is the result, a failed transfer of the pack it was started for.
    EXPECT_EQ(events.lines().back(), line("finished", packId, bad));
    std::string const asked = requestsSince(before);
    EXPECT_EQ(asked, "GET " + good.mid(good.indexOf("/redirect")).toStdString() + "\nGET /file/moved.zip\nGET " +
                         bad.mid(bad.indexOf("/redirect")).toStdString() + "\n");
}

TEST_F(PackDownloads, BadBodiesEndAsFailuresWithTheRightId)
{
    servePack("pack.zip", {effect("Snow")}, packJson(11));
    test_support::writeFile(server_->folder() / "text.zip", std::string(5000, 't'));
    effects_test::makeZip(server_->folder() / "nodescription.zip", {{"readme.txt", "no pack here"}});
    // Above the stalling body's announced length, so that the stall and not the cap ends that one.
    qint64 const cap = qint64(2) << 20;
    downloads->setMaxPackSize(cap);

    struct Case
    {
        char const* what;
        std::string path;
        bool transferFails; // else the transfer ends well and the pack is refused
    };
    Case const cases[] = {
        {"not found", "/file/missing.zip", true},
        {"a body that is no ZIP archive", "/file/text.zip", false},
        {"an archive without a pack description", "/file/nodescription.zip", false},
        {"a body that breaks off", "/cut/pack.zip", true},
        {"a body announced above the cap", "/sized/" + std::to_string(cap + 1), true},
        {"a body above the cap, unannounced", "/chunked/" + std::to_string(cap + 1), true},
        {"a body that never ends", "/endless", true},
        {"a body that stops moving", "/stall/1000", true},
    };
    int finished = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        QString const address = url(c.path);
        int const packId = storage()->createEffectPack(QString::fromLatin1(c.what), QString(), address, true, -1);
        ASSERT_GE(packId, 0);
        auto const start = std::chrono::steady_clock::now();
        auto const progress = downloads->download(packId);
        ASSERT_TRUE(progress);
        // A pack that is refused ends on the download worker.
        std::atomic<bool> success{true};
        QObject::connect(progress.get(), &IProgress::finished, [&](bool ok) { success = ok; });
        ASSERT_TRUE(waitFinished(++finished));
        auto const took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, std::chrono::seconds(10));
        if (c.path.rfind("/stall/", 0) == 0) {
            EXPECT_GE(took, std::chrono::milliseconds(1400)) << "ended before the stall limit";
        }
        EXPECT_FALSE(success);
        EXPECT_EQ(events.lines().back(), line("finished", c.transferFails ? packId : -1, address));
        EXPECT_FALSE(downloads->progressOf(packId));
    }
    // Nothing of it reached the catalogue.
    EXPECT_EQ(Explorer::instance()->count(), 0);
}

TEST_F(PackDownloads, ARepeatedAddressEndsOnce)
{
    servePack("twice.zip", {effect("Twice")}, packJson(21));
    QString const address = url("/file/twice.zip");
    auto const first = downloads->download(address);
    auto const second = downloads->download(address);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    follow(first, "first");
    follow(second, "second");
    ASSERT_TRUE(waitFinished());
    // Time for a late end of the replaced transfer to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    QCoreApplication::processEvents();

    int const packId = storage()->packWithForeignId(21);
    EXPECT_EQ(milestones(), (std::vector<std::string>{line("started", -1, address), line("started", -1, address),
                                                      "second done 1", line("finished", packId, address)}));
}

// Storing a pack writes its effects to disk and may take long; the main thread must not wait for it. The test holds
// the worker inside the catalogue while the pack is stored and asks the manager from the main thread meanwhile.
TEST_F(PackDownloads, TheMainThreadNeverWaitsForAPackBeingStored)
{
    servePack("slow.zip", {effect("Slow")}, packJson(31));
    QSemaphore storing;
    QSemaphore release;
    QObject::connect(
        Explorer::instance(), &Explorer::effectAdded, Explorer::instance(),
        [&](EffectHash const&) {
            storing.release();
            // Bounded, so that a manager that does wait ends the test late rather than never.
            release.tryAcquire(1, 5000);
        },
        Qt::DirectConnection);
    QString const address = url("/file/slow.zip");
    auto const progress = downloads->download(address);
    ASSERT_TRUE(progress);
    ASSERT_TRUE(spinUntil([&] { return storing.available() > 0; }, 20000));

    QElapsedTimer asked;
    asked.start();
    EXPECT_FALSE(downloads->progressOf(31));
    auto const other = downloads->download(url("/file/missing.zip"));
    EXPECT_TRUE(other);
    EXPECT_LT(asked.elapsed(), 2000) << "the main thread waited for the pack being stored";
    release.release();

    ASSERT_TRUE(waitFinished(2));
    int const packId = storage()->packWithForeignId(31);
    EXPECT_GE(packId, 0);
    auto const all = milestones();
    EXPECT_NE(std::find(all.begin(), all.end(), line("finished", packId, address)), all.end());
}

TEST_F(PackDownloads, AManagerDestroyedWhileDownloadingEndsQuietly)
{
    auto const progress = downloads->download(url("/endless"));
    ASSERT_TRUE(progress);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    QCoreApplication::processEvents();
    downloads.reset();
    QCoreApplication::processEvents();
    // The progress object outlives its manager.
    qint64 downloaded = -1, total = -1;
    progress->currentProgress(downloaded, total);
    EXPECT_GE(downloaded, 0);
    EXPECT_EQ(finishedCount(), 0);
}

} // namespace
