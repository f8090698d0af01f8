#pragma once

// What the tests of the background library's facade and of the background list share: the background folders of
// the test's data home, emptied around each test and filled with real pictures, clips and stray files before the
// engine root scans them; their content seen with `find`; the web API stand-in offering "get_vb_backgrounds" with
// a file server for the offered files; and the engine root with its facades, made when the test has laid its files
// out.

#include "core/facade/backgrounds.h"
#include "core/facade/facades.h"
#include "libcore/misc/files.h"
#include "libcore/misc/storage_location.h"
#include "libcore/network/timeouts.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "tests/support/eventually.h"
#include "tests/support/http_servers.h"
#include "tests/support/test_files.h"
#include "tests/support/web_api_server.h"
#include "tests/ui/facaded_root.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace backgrounds_fixture {

// The data home's background folder, without the trailing "/", and the two below it.
inline QString builtInFolder()
{
    QString folder = core::misc::backgroundsFolder();
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

inline QString userFolder()
{
    return builtInFolder() + QStringLiteral("/UserData");
}

inline QString downloadedFolder()
{
    return builtInFolder() + QStringLiteral("/Downloaded");
}

// The plain files under a folder, recursively, as `find` lists them (sorted); none for a missing folder.
inline QStringList filesUnder(QString const& folder)
{
    if (!QDir(folder).exists())
        return {};
    QByteArray const out = test_support::runProgram(
        QStringLiteral("find"), {folder, QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("-print0")});
    QStringList files;
    for (QByteArray const& bytes : out.split('\0'))
        if (!bytes.isEmpty())
            files.append(QString::fromUtf8(bytes));
    files.sort();
    return files;
}

// A small picture of one colour.
inline void writePicture(QString const& path, QColor colour = QColor(30, 140, 200))
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QImage image(64, 40, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
}

// A one-second 160 x 90 clip of ffmpeg's test pattern.
inline void writeClip(QString const& path)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    test_support::runProgram(QStringLiteral("ffmpeg"),
                             {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=1",
                              "-pix_fmt", "yuv420p", "-c:v", "libx264", path});
    ASSERT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
}

inline void writeText(QString const& path, QByteArray const& text)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(text), text.size());
}

// The web API stand-in answering "get_vb_backgrounds" and a file server whose /file/NAME serves the files written
// into its folder (/stall/0 sends headers and no byte of the body). Made before the engine root, whose web client
// then speaks to the stand-in. Stalled requests end after 1.5 s.
class ServedBackgrounds
{
public:
    ServedBackgrounds()
    {
        saved_ = core::network::requestTimeouts();
        core::network::setRequestTimeouts({std::chrono::milliseconds(3000), std::chrono::milliseconds(1500)});
    }
    ~ServedBackgrounds() { core::network::setRequestTimeouts(saved_); }
    ServedBackgrounds(ServedBackgrounds const&) = delete;
    ServedBackgrounds& operator=(ServedBackgrounds const&) = delete;

    QString url(std::string const& path) const { return QString::fromStdString(files_.url(path)); }
    QString fileUrl(QString const& name) const { return url("/file/" + name.toStdString()); }
    // Puts a picture where /file/NAME serves it.
    void serveFile(QString const& name)
    {
        writePicture(QString::fromStdString(files_.folder().string()) + QLatin1Char('/') + name, QColor(200, 80, 40));
    }

    static QJsonObject entry(QString const& hash, QString const& name, QString const& url,
                             QString const& type = QStringLiteral("image"), QString const& thumbnail = QString())
    {
        return {{"hash", hash}, {"name", name}, {"thumbnail_url", thumbnail}, {"url", url}, {"type", type}};
    }

    void offer(QJsonArray const& entries) { api_.answerSuccess(QStringLiteral("get_vb_backgrounds"), entries); }
    void setScript(QJsonArray const& rules) { api_.setScript(rules); }
    test_support::WebApiServer& api() { return api_; }

private:
    core::network::RequestTimeouts saved_;
    test_support::WebApiServer api_;
    test_support::ScriptedHttpServer files_;
};

// Empties the background folders before and after each test; start() makes the engine root once the test laid
// its files out (the root scans them when it starts).
class BackgroundLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearFolders();
        ASSERT_TRUE(QDir().mkpath(builtInFolder()));
    }
    void TearDown() override
    {
        root.reset();
        clearFolders();
    }

    static void clearFolders()
    {
        core::misc::removeFileOrDirectory(builtInFolder());
        core::misc::removeFileOrDirectory(core::misc::backgroundThumbnailsCacheFolder());
    }

    void start() { root = std::make_unique<test_support::FacadedRoot>(); }
    // The started root's live scene, given at least the number of layers; null, a failure, without one.
    core::video::box::IBox* liveSceneWith(int layers)
    {
        core::video::box::ICollection* const collection = root->video()->boxCollection();
        core::video::box::IBox* const scene = collection ? collection->boxByID(collection->liveBoxID()) : nullptr;
        if (!scene) {
            ADD_FAILURE() << "the root has no live scene";
            return nullptr;
        }
        while (scene->layerCount() < layers)
            if (!scene->createLayer()) {
                ADD_FAILURE() << "no layer could be made";
                return nullptr;
            }
        return scene;
    }
    core::facade::Facades& facades() { return root->facades; }
    core::facade::Backgrounds& backgrounds() { return root->facades.backgrounds(); }

    // Offers the entries and waits until the library holds them.
    bool offerAndLoad(QJsonArray const& entries)
    {
        served.offer(entries);
        backgrounds().loadDownloadable();
        return test_support::eventuallyRunningEvents(
            [&] {
                return backgrounds().downloadableStatus() == core::facade::DownloadableListStatus::Loaded &&
                       backgrounds().downloadableBackgrounds().size() == entries.size();
            },
            10000);
    }

    ServedBackgrounds served;
    std::unique_ptr<test_support::FacadedRoot> root;
};

} // namespace backgrounds_fixture
