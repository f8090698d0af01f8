#pragma once

// Shared by the loader tests of this folder: the cache folder, pictures and movies to make thumbnails of, and a
// fixture that starts each test with no cache folder and no stored map.

#include "libcore/media/thumbnails/loader.h"
#include "libcore/misc/storage_location.h"
#include "tests/support/ffmpeg_frames.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <thread>

namespace thumbnail_fixture {

using core::media::thumbnails::CachedItem;
using core::media::thumbnails::CacheMap;
using core::media::thumbnails::Loader;

QString const kPrefix = QStringLiteral("vz/gallery_thumbnails/");
QSize const kBox(40, 30);

inline QString cacheFolder()
{
    return core::misc::galleryThumbnailsCacheFolder();
}

inline QString cacheFile(int id)
{
    return cacheFolder() + QString::number(id) + QStringLiteral(".png");
}

inline QImage filled(QSize const& size, QColor const& color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

inline QByteArray pngBytes(QImage const& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline CacheMap storedMap()
{
    return QSettings().value(kPrefix + QStringLiteral("cache_map")).value<CacheMap>();
}

inline void setModified(QString const& path, QDateTime const& time)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Every test starts with no cache folder and no stored map, and has a folder of source files.
class Thumbnails : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(cacheFolder()).removeRecursively();
        QSettings().remove(QStringLiteral("vz"));
        sources = QDir::tempPath() + QStringLiteral("/vz-thumbnail-sources-") + QString::number(getpid());
        QDir(sources).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(sources));
    }
    void TearDown() override
    {
        QDir(cacheFolder()).removeRecursively();
        QSettings().remove(QStringLiteral("vz"));
        QDir(sources).removeRecursively();
    }

    QString picture(QString const& name, QSize const& size, QColor const& color)
    {
        QString const path = sources + QLatin1Char('/') + name;
        EXPECT_TRUE(filled(size, color).save(path));
        return path;
    }

    QString movie(QString const& name, double seconds)
    {
        QString const path = sources + QLatin1Char('/') + name;
        test_support::runProgram(test_support::ffmpegProgram(),
                                 {"-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                  QStringLiteral("testsrc=d=%1:s=160x120:r=25").arg(seconds), "-pix_fmt", "yuv420p",
                                  path});
        return path;
    }

    QString sources;
};

// The loader's answers, received on the test's thread the way a gallery panel receives them: queued.
struct Answers
{
    explicit Answers(Loader& loader)
    {
        QObject::connect(
            &loader, &Loader::thumbnailLoad, &context,
            [this](QPixmap const& thumbnail, int id) {
                loaded.append({id, thumbnail.toImage()});
            },
            Qt::QueuedConnection);
        QObject::connect(
            &loader, &Loader::thumbnailLoadingFailure, &context, [this](int id) { failed.append(id); },
            Qt::QueuedConnection);
    }

    bool waitFor(int loadedCount, int failedCount)
    {
        return QTest::qWaitFor([&] { return loaded.size() >= loadedCount && failed.size() >= failedCount; }, 10000);
    }

    QObject context;
    QVector<QPair<int, QImage>> loaded;
    QVector<int> failed;
};

// A named pipe with a picture's name: reading it blocks until the test writes the picture, so the test knows a
// request is running and holds it there.
class HeldPicture
{
public:
    // The picture is encoded here, before any maker runs: a reader probing the pipe holds Qt's image plugin lock
    // until the picture arrives.
    HeldPicture(QString const& path, QColor const& color)
        : m_path(path), m_bytes(pngBytes(filled(QSize(64, 48), color)))
    {
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }

    // Waits until a reader has opened the pipe; then the maker reading it is running.
    bool waitForReader() const
    {
        for (int i = 0; i < 2000; ++i) {
            int const fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                m_fd = fd;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Hands the reader a picture and ends the file.
    void release() const
    {
        QByteArray const& bytes = m_bytes;
        int const flags = ::fcntl(m_fd, F_GETFL);
        ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK);
        EXPECT_EQ(::write(m_fd, bytes.constData(), bytes.size()), bytes.size());
        ::close(m_fd);
        m_fd = -1;
    }

    ~HeldPicture()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    QString m_path;
    QByteArray m_bytes;
    mutable int m_fd = -1;
};

} // namespace thumbnail_fixture
