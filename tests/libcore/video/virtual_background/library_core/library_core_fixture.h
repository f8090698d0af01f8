#pragma once

// What the tests of the thumbnails and the library's root share: the background and thumbnail folders of the
// test's data home emptied around each test, pictures and clips made for them, the files found there with `find`,
// and the web API stand-in with a file server for thumbnails.

#include "libcore/misc/files.h"
#include "libcore/misc/storage_location.h"
#include "libcore/network/manager.h"
#include "libcore/network/timeouts.h"
#include "libcore/network/web/api/client.h"
#include "libcore/settings/network.h"
#include "libcore/video/virtual_background/downloadable_backgrounds_explorer.h"
#include "tests/libcore/network/event_loop.h"
#include "tests/libcore/video/virtual_background/library/library_fixture.h"
#include "tests/support/http_servers.h"
#include "tests/support/test_files.h"
#include "tests/support/web_api_server.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace library_core_fixture {

using namespace library_fixture;

inline QString localCacheFolder()
{
    return QDir::cleanPath(core::misc::backgroundThumbnailsCacheFolder());
}

inline QString downloadedCacheFolder()
{
    return QDir::cleanPath(core::misc::downloadedBackgroundThumbnailsCacheFolder());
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

// The files directly in the local cache, its "downloaded" subfolder left out.
inline QStringList localCacheFiles()
{
    QStringList files;
    for (QString const& file : filesUnder(localCacheFolder()))
        if (QFileInfo(file).absolutePath() == localCacheFolder())
            files.append(QFileInfo(file).fileName());
    return files;
}

inline QStringList downloadedCacheFiles()
{
    QStringList files;
    for (QString const& file : filesUnder(downloadedCacheFolder()))
        files.append(QFileInfo(file).fileName());
    return files;
}

// A 400 x 200 picture: a red quarter on the left, a blue half in the middle, a green quarter on the right.
inline QImage threeBands()
{
    QImage image(400, 200, QImage::Format_RGB32);
    for (int x = 0; x < 400; ++x)
        for (int y = 0; y < 200; ++y)
            image.setPixelColor(x, y, x < 100 ? Qt::red : (x < 300 ? Qt::blue : Qt::green));
    return image;
}

inline void writePng(QImage const& image, QString const& path)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
}

// A two-second 320 x 180 clip of ffmpeg's test pattern.
inline void writeClip(QString const& path)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    test_support::runProgram(QStringLiteral("ffmpeg"),
                             {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=2",
                              "-pix_fmt", "yuv420p", "-c:v", "libx264", path});
}

// ImageMagick's name of a file's format ("JPEG", "PNG").
inline QString formatOf(QString const& path)
{
    return QString::fromLatin1(test_support::runProgram(QStringLiteral("identify"),
                                                        {QStringLiteral("-format"), QStringLiteral("%m"), path}))
        .trimmed();
}

// Empties the background folders and both thumbnail caches before and after each test.
class LibraryCoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetDataHome();
        core::misc::removeFileOrDirectory(localCacheFolder());
        ASSERT_TRUE(QDir().mkpath(backgrounds()));
    }
    void TearDown() override
    {
        resetDataHome();
        core::misc::removeFileOrDirectory(localCacheFolder());
    }
};

// The web API stand-in answering "get_vb_backgrounds", and a file server whose /file/NAME serves the thumbnails
// written into its folder (and whose /stall/0 never sends a byte of its body). Stalled transfers end after 1.5 s.
class ServedList
{
public:
    ServedList() : manager_(&network_), client_(&manager_), list_(&client_)
    {
        saved_ = core::network::requestTimeouts();
        core::network::setRequestTimeouts({std::chrono::milliseconds(3000), std::chrono::milliseconds(1500)});
    }
    ~ServedList() { core::network::setRequestTimeouts(saved_); }

    QString fileUrl(QString const& name) const
    {
        return QString::fromStdString(files_.url("/file/" + name.toStdString()));
    }
    QString url(std::string const& path) const { return QString::fromStdString(files_.url(path)); }
    QString filesFolder() const { return QString::fromStdString(files_.folder().string()); }
    // "GET <path>" per request the file server received, one per line.
    std::string fileRequests() const { return files_.requests(); }

    static QJsonObject entry(QString const& hash, QString const& name, QString const& thumbnail)
    {
        return {{"hash", hash},
                {"name", name},
                {"thumbnail_url", thumbnail},
                {"url", "http://127.0.0.1:9/b.png"},
                {"type", "image"}};
    }

    // Serves the entries as the list and waits until the list holds them.
    bool offer(QJsonArray const& entries)
    {
        server_.answerSuccess(QStringLiteral("get_vb_backgrounds"), entries);
        list_.loadAsync();
        return network_test::spinUntil([&] {
            return list_.status() == core::video::virtual_background::DownloadableBackgroundsExplorer::Status::Loaded;
        });
    }

    core::video::virtual_background::DownloadableBackgroundsExplorer& list() { return list_; }
    core::network::web::api::Client& client() { return client_; }

private:
    test_support::WebApiServer server_;
    test_support::ScriptedHttpServer files_;
    core::settings::Network network_;
    core::network::Manager manager_;
    core::network::web::api::Client client_;
    core::video::virtual_background::DownloadableBackgroundsExplorer list_;
    core::network::RequestTimeouts saved_;
};

} // namespace library_core_fixture
