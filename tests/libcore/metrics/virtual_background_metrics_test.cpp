// The virtual backgrounds' usage as it reaches the metrics store: real layers' virtual backgrounds in the video
// core's register, the real background library on the test's data home (built-in, downloaded and user pictures
// written there), downloads served by the web API stand-in on 127.0.0.1, and the engine root's own wiring.

#include "libcore/metrics/virtual_background_metrics.h"
#include "libcore/metrics/virtual_background_usage.h"

#include "libcore/metrics/action_storage.h"
#include "libcore/misc/files.h"
#include "libcore/misc/storage_location.h"
#include "libcore/network/download_manager.h"
#include "libcore/network/download_task.h"
#include "libcore/network/manager.h"
#include "libcore/network/web/api/client.h"
#include "libcore/settings/network.h"
#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/portrait_matting/effect.h"
#include "libcore/video/virtual_background/background_download_manager.h"
#include "libcore/video/virtual_background/core.h"
#include "libcore/video/virtual_background/downloadable_backgrounds_explorer.h"
#include "libcore/video/virtual_background/instance_register.h"
#include "libcore/video/virtual_background/virtual_background.h"
#include "tests/libcore/network/event_loop.h"
#include "tests/support/engine_root.h"
#include "tests/support/neutral_core.h"
#include "tests/support/test_main.h"
#include "tests/support/web_api_server.h"

#include <json/value.h>

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

VZ_USE_TEST_MAIN(gui_application);

namespace virtual_background_metrics_test {

namespace vb = core::video::virtual_background;
using core::metrics::ActionStorage;
using core::metrics::VirtualBackgroundMetrics;
using core::metrics::VirtualBackgroundUsage;
using vb::Mode;

// A stored duration shorter than a second is dropped, so each setting a test wants to see is held this long.
void holdOverASecond()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1150));
}

QString backgroundsRoot()
{
    QString folder = core::misc::backgroundsFolder();
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

void writePicture(QString const& path, QColor const& colour)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
}

// The durations stored under the category and key, as [start time, seconds] pairs.
std::vector<std::pair<QString, int>> durations(QString const& category, QString const& key)
{
    Json::Value const all = ActionStorage::generateJson();
    Json::Value const& list = all["duration"][category.toStdString()][key.toStdString()];
    std::vector<std::pair<QString, int>> result;
    for (Json::Value const& entry : list)
        result.emplace_back(QString::fromStdString(entry["time"].asString()), entry["duration"].asInt());
    return result;
}

// The keys with durations stored under the category.
std::vector<std::string> durationKeys(QString const& category)
{
    Json::Value const all = ActionStorage::generateJson();
    return all["duration"][category.toStdString()].getMemberNames();
}

std::vector<std::string> invokeKeys(QString const& category)
{
    Json::Value const all = ActionStorage::generateJson();
    return all["invokes"][category.toStdString()].getMemberNames();
}

// A video core whose register the layers stand in.
class CoreWithRegister : public test_support::NeutralCore
{
public:
    std::shared_ptr<vb::InstanceRegister> virtualBackgroundInstanceRegister() const override { return instances; }

    std::shared_ptr<vb::InstanceRegister> const instances = std::make_shared<vb::InstanceRegister>();
};

// What a layer holds: its two separators and its virtual background, standing in the core's register. The matting
// effect has no engine: its failure report arrives queued, and these tests deliver no events while a layer lives.
struct Layer
{
    explicit Layer(core::video::ICore* core) : background(core, &chromakey, &effect) {}

    void set(Mode mode, bool useChromakey, QString const& path)
    {
        background.setMode(mode);
        background.setUseChromakey(useChromakey);
        background.setBackground(path);
    }

    core::video::chromakey::Chromakey chromakey{nullptr};
    core::video::portrait_matting::Effect effect{nullptr};
    vb::VirtualBackground background;
};

// What the engine root hands the library: its transfers and the web API client.
struct Services
{
    core::settings::Network network;
    core::network::Manager manager{&network};
    core::network::web::api::Client client{&manager};
    core::network::DownloadManager transfers{&manager};
};

// The library's three kinds of background on the data home, one picture outside it, and an empty metrics store.
class VirtualBackgroundUsageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test empties the data home's background folder: never the user's own.
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("VEZMORA_DATA_HOME")) << "run it through ctest";
        core::misc::removeFileOrDirectory(backgroundsRoot());
        core::misc::removeFileOrDirectory(outsideFolder());
        ActionStorage::deleteMetricsData();
        ASSERT_NO_FATAL_FAILURE(writePicture(builtIn, Qt::red));
        ASSERT_NO_FATAL_FAILURE(writePicture(downloaded, Qt::green));
        ASSERT_NO_FATAL_FAILURE(writePicture(user, Qt::blue));
        ASSERT_NO_FATAL_FAILURE(writePicture(outside, Qt::yellow));
        ASSERT_NO_FATAL_FAILURE(writePicture(deleted, Qt::black));
        ASSERT_TRUE(QFile::remove(deleted));
        library = std::make_unique<vb::Core>(&services.transfers, &services.client);
    }
    void TearDown() override
    {
        library.reset();
        ActionStorage::deleteMetricsData();
        core::misc::removeFileOrDirectory(backgroundsRoot());
        core::misc::removeFileOrDirectory(outsideFolder());
    }

    static QString outsideFolder() { return core::misc::dataLocation() + QStringLiteral("/outside"); }

    QString const builtIn = backgroundsRoot() + QStringLiteral("/Beach__b1.png");
    QString const downloaded = backgroundsRoot() + QStringLiteral("/Downloaded/Forest__d1.png");
    QString const user = backgroundsRoot() + QStringLiteral("/UserData/Holiday__u1.png");
    QString const outside = outsideFolder() + QStringLiteral("/Own__x1.png");
    QString const deleted = outsideFolder() + QStringLiteral("/Gone.png");

    Services services;
    std::unique_ptr<vb::Core> library;
    CoreWithRegister video;
};

TEST_F(VirtualBackgroundUsageTest, EachSettingHasItsKeyAndCategory)
{
    struct Case
    {
        char const* what;
        Mode mode;
        bool useChromakey;
        QString path;
        QString key;
        QString category;
    };
    Case const cases[] = {
        {"blur over a library picture", Mode::Blur, false, builtIn, "blur", "VirtualBackground"},
        {"blur with colour keying chosen", Mode::Blur, true, builtIn, "blur", "VirtualBackground"},
        {"replace with no picture", Mode::Replace, false, QString(), "transparent", "VirtualBackground"},
        {"replace with a deleted file", Mode::Replace, false, deleted, "transparent", "VirtualBackground"},
        {"replace with a folder", Mode::Replace, false, outsideFolder(), "transparent", "VirtualBackground"},
        {"replace with a user background", Mode::Replace, false, user, "custom", "VirtualBackground"},
        {"replace with a file not in the library", Mode::Replace, false, outside, "custom", "VirtualBackground"},
        {"replace with a built-in background", Mode::Replace, false, builtIn, "Beach", "VirtualBackground"},
        {"replace with a downloaded background", Mode::Replace, false, downloaded, "Forest", "VirtualBackground"},
        {"colour keying with a built-in background", Mode::Replace, true, builtIn, "Beach", "ChromakeyBackground"},
        {"colour keying with a deleted file", Mode::Replace, true, deleted, "transparent", "ChromakeyBackground"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Layer layer(nullptr);
        layer.set(c.mode, c.useChromakey, c.path);
        VirtualBackgroundUsage const usage(&layer.background, library.get());
        EXPECT_EQ(usage.getDurationKey().toStdString(), c.key.toStdString());
        EXPECT_EQ(usage.getDurationCategory().toStdString(), c.category.toStdString());
        EXPECT_EQ(usage.isChromakey(), c.useChromakey);
    }
}

// Layers there before the metrics object and layers made after it are each counted once, under their own key and
// category, for as long as they are enabled; a disabled layer counts nothing. The metrics object's end records
// the durations still running.
TEST_F(VirtualBackgroundUsageTest, EveryRegisteredLayerCountsItsSettingOnceInTheStore)
{
    Layer before(&video);
    before.set(Mode::Blur, false, builtIn);
    before.background.enable();
    auto metrics = std::make_unique<VirtualBackgroundMetrics>(video.instances, library.get());

    Layer transparent(&video);
    transparent.set(Mode::Replace, false, QString());
    transparent.background.enable();
    Layer custom(&video);
    custom.set(Mode::Replace, false, outside);
    custom.background.enable();
    Layer keyed(&video);
    keyed.set(Mode::Replace, true, builtIn);
    keyed.background.enable();
    Layer off(&video);
    off.set(Mode::Replace, false, downloaded);
    ASSERT_EQ(video.instances->vbInstances().size(), 5u);

    holdOverASecond();
    metrics.reset();

    EXPECT_EQ(durationKeys("VirtualBackground"), (std::vector<std::string>{"blur", "custom", "transparent"}));
    EXPECT_EQ(durationKeys("ChromakeyBackground"), std::vector<std::string>{"Beach"});
    for (auto const& [category, key] : {std::pair<QString, QString>{"VirtualBackground", "blur"},
                                        {"VirtualBackground", "custom"},
                                        {"VirtualBackground", "transparent"},
                                        {"ChromakeyBackground", "Beach"}}) {
        SCOPED_TRACE((category + "/" + key).toStdString());
        auto const stored = durations(category, key);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_GE(stored[0].second, 1);
    }
}

// In replace mode a new picture, and a switch to colour keying, end one duration and start the next under the new
// key; switching off ends the last one; a layer that goes records what was running.
TEST_F(VirtualBackgroundUsageTest, ReplaceModeChangesSplitTheTime)
{
    VirtualBackgroundMetrics const metrics(video.instances, library.get());
    auto layer = std::make_unique<Layer>(&video);
    layer->set(Mode::Replace, false, builtIn);
    layer->background.enable();
    QDateTime const start = QDateTime::currentDateTime();
    holdOverASecond();
    layer->background.setBackground(downloaded);
    holdOverASecond();
    layer->background.setUseChromakey(true);
    holdOverASecond();
    layer->background.disable();
    holdOverASecond();
    layer->background.setBackground(user);
    layer->background.enable();
    holdOverASecond();
    layer.reset();

    auto const beach = durations("VirtualBackground", "Beach");
    auto const forest = durations("VirtualBackground", "Forest");
    auto const keyedForest = durations("ChromakeyBackground", "Forest");
    auto const custom = durations("ChromakeyBackground", "custom");
    ASSERT_EQ(beach.size(), 1u);
    ASSERT_EQ(forest.size(), 1u);
    ASSERT_EQ(keyedForest.size(), 1u);
    ASSERT_EQ(custom.size(), 1u);
    EXPECT_GE(beach[0].second, 1);
    EXPECT_GE(forest[0].second, 1);
    EXPECT_EQ(keyedForest[0].second, 1) << "the time switched off is not counted";
    EXPECT_GE(custom[0].second, 1);
    // Written to the second: each starts at least a second after the one before it.
    auto const timeOf = [](QString const& text) { return QDateTime::fromString(text, "yyyy-MM-dd hh:mm:ss"); };
    EXPECT_LE(std::abs(timeOf(beach[0].first).secsTo(start)), 1);
    EXPECT_GE(timeOf(beach[0].first).secsTo(timeOf(forest[0].first)), 1);
    EXPECT_GE(timeOf(forest[0].first).secsTo(timeOf(keyedForest[0].first)), 1);
    EXPECT_GE(timeOf(keyedForest[0].first).secsTo(timeOf(custom[0].first)), 2);
}

// Blurring shows none of the picture and keys nothing: a new picture or keying choice leaves the one duration
// running, which two halves of less than a second each would not be stored at all. A change of mode splits it.
TEST_F(VirtualBackgroundUsageTest, BlurModeChangesOfPictureOrKeyingDoNotSplitTheTime)
{
    VirtualBackgroundMetrics const metrics(video.instances, library.get());
    Layer layer(&video);
    layer.set(Mode::Blur, false, QString());
    layer.background.enable();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    layer.background.setBackground(builtIn);
    layer.background.setUseChromakey(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    layer.background.setMode(Mode::Replace);
    holdOverASecond();
    layer.background.disable();

    auto const blur = durations("VirtualBackground", "blur");
    ASSERT_EQ(blur.size(), 1u);
    EXPECT_GE(blur[0].second, 1);
    EXPECT_EQ(durations("ChromakeyBackground", "Beach").size(), 1u) << "the mode change started the next one";
}

// The engine root's register and library: a layer over the root's video core and a built-in background of the
// root's library are counted.
TEST_F(VirtualBackgroundUsageTest, TheEngineRootsLayersAndLibraryAreWatched)
{
    test_support::Root root;
    VirtualBackgroundMetrics const metrics(root.root.get());
    {
        Layer layer(root.video());
        layer.set(Mode::Replace, true, builtIn);
        layer.background.enable();
        holdOverASecond();
    }
    EXPECT_EQ(durations("ChromakeyBackground", "Beach").size(), 1u);
}

// Downloads of the library, served by the stand-in: a finished one is counted once by its background's name, also
// when it started before the metrics object was made; a failed one counts nothing, even of a background the library
// already holds.
class BackgroundDownloadUsage : public VirtualBackgroundUsageTest
{
protected:
    // The background that fails to download again is in the library from an earlier download.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(VirtualBackgroundUsageTest::SetUp());
        library.reset();
        ASSERT_NO_FATAL_FAILURE(writePicture(backgroundsRoot() + "/Downloaded/Broken__h2.png", Qt::gray));
        library = std::make_unique<vb::Core>(&services.transfers, &services.client);
    }

    QJsonObject entry(QString const& id, QString const& name) const
    {
        return {{"hash", id},
                {"name", name},
                {"url", server.site() + "/files/" + id + ".png"},
                {"thumbnail_url", ""},
                {"type", "image"}};
    }

    test_support::WebApiServer server;
};

TEST_F(BackgroundDownloadUsage, AFinishedDownloadIsCountedByNameAndAFailedOneNot)
{
    // The catalogue keeps what the service sends; it need not be a picture to be counted.
    QString const bytes(4000, QLatin1Char('p'));
    server.setScript(QJsonArray{
        QJsonObject{{"command", "get_vb_backgrounds"},
                    {"json", QJsonObject{{"result", QJsonObject{{"status", "success"},
                                                                {"data", QJsonArray{entry("h1", "Mountain"),
                                                                                    entry("h2", "Broken"),
                                                                                    entry("h3", "Lake")}}}}}}},
        QJsonObject{{"path", "/files/h2.png"}, {"status", 404}, {"text", "not here"}},
        QJsonObject{{"path", "/files/h3.png"}, {"delay", 1.0}, {"text", bytes}},
        QJsonObject{{"path", "/files/h1.png"}, {"text", bytes}}});
    vb::DownloadableBackgroundsExplorer* const list = library->downloadableBackgroundsExplorer();
    list->loadAsync();
    ASSERT_TRUE(
        network_test::spinUntil([&] { return list->status() == vb::DownloadableBackgroundsExplorer::Status::Loaded; }));

    vb::BackgroundDownloadManager* const downloads = library->backgroundDownloadManager();
    // Still running when the metrics object comes.
    auto const early = downloads->download("h3");
    ASSERT_TRUE(early);
    VirtualBackgroundMetrics const metrics(std::shared_ptr<vb::InstanceRegister>(), library.get());
    auto const good = downloads->download("h1");
    auto const bad = downloads->download("h2");
    ASSERT_TRUE(good && bad);
    ASSERT_TRUE(
        network_test::spinUntil([&] { return early->isFinished() && good->isFinished() && bad->isFinished(); }, 15000));
    // The finished signals reach the metrics object directly; a few rounds for anything queued behind them.
    network_test::spinUntil([] { return false; }, 200);

    EXPECT_EQ(good->status(), core::network::DownloadTask::Status::Finished);
    EXPECT_EQ(early->status(), core::network::DownloadTask::Status::Finished);
    EXPECT_EQ(bad->status(), core::network::DownloadTask::Status::Failed);
    EXPECT_EQ(invokeKeys("DownloadBackground"), (std::vector<std::string>{"Lake", "Mountain"}));
    Json::Value const all = ActionStorage::generateJson();
    EXPECT_EQ(all["invokes"]["DownloadBackground"]["Mountain"].size(), 1u);
    EXPECT_EQ(all["invokes"]["DownloadBackground"]["Lake"].size(), 1u);
}

} // namespace virtual_background_metrics_test
