#pragma once

// The files a file preview is shown in its tests, made with ffmpeg once per build tree (a two-second counter movie
// with a 1 kHz tone, a picture) and copied into the test's own folder beside the hostile ones: an empty file, a
// damaged movie, a picture and a text under each other's suffix, a folder named like a picture, a file that is not
// there, and the movie under a name with non-Latin letters, quotes and a leading dash.

#include "tests/support/ffmpeg_frames.h"
#include "tests/support/shared_fixture.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace file_preview_media {

// The picture's one colour, far from black.
inline QColor pictureColour()
{
    return QColor(40, 200, 90);
}

struct Media
{
    QTemporaryDir folder;
    QString picture;
    QString movie;
    QString oddlyNamedMovie;
    QString empty;
    QString damaged;
    QString pictureAsMovie;
    QString textAsPicture;
    QString folderAsPicture;
    QString missing;

    Media()
    {
        std::filesystem::path const made = test_support::sharedFixture(
            {"file-preview-counter-movie",
             "ffmpeg -f lavfi -i testsrc=size=320x240:rate=25:duration=2 -f lavfi -i sine=frequency=1000:duration=2 "
             "-c:v libx264 -pix_fmt yuv420p -c:a aac -shortest counter.mp4",
             {}},
            [](std::filesystem::path const& into) {
                QString const out = QString::fromStdString((into / "counter.mp4").string());
                QFile::remove(out);
                QByteArray const answer =
                    runFfmpeg({"-hide_banner", "-loglevel", "error",     "-y",
                               "-f",           "lavfi",     "-i",        "testsrc=size=320x240:rate=25:duration=2",
                               "-f",           "lavfi",     "-i",        "sine=frequency=1000:duration=2",
                               "-c:v",         "libx264",   "-pix_fmt",  "yuv420p",
                               "-c:a",         "aac",       "-shortest", out});
                if (!QFile::exists(out))
                    throw std::runtime_error("ffmpeg made no movie: " + answer.toStdString());
            });
        QDir const here(folder.path());
        movie = here.filePath(QStringLiteral("counter.mp4"));
        EXPECT_TRUE(QFile::copy(QString::fromStdString((made / "counter.mp4").string()), movie));
        oddlyNamedMovie = here.filePath(QStringLiteral("-Zählwerk \"quoted\" 'single' 計数.mp4"));
        EXPECT_TRUE(QFile::copy(movie, oddlyNamedMovie));

        picture = here.filePath(QStringLiteral("picture.png"));
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(pictureColour());
        EXPECT_TRUE(image.save(picture));
        pictureAsMovie = here.filePath(QStringLiteral("picture-really.mp4"));
        EXPECT_TRUE(QFile::copy(picture, pictureAsMovie));

        empty = here.filePath(QStringLiteral("empty.png"));
        write(empty, {});
        textAsPicture = here.filePath(QStringLiteral("notes.png"));
        write(textAsPicture, "not a picture at all\n");
        damaged = here.filePath(QStringLiteral("damaged.mp4"));
        QFile original(movie);
        EXPECT_TRUE(original.open(QIODevice::ReadOnly));
        QByteArray bytes = original.readAll();
        // The container's header and index overwritten: nothing can find the streams.
        for (int i = 0; i < bytes.size() && i < 4096; ++i)
            bytes[i] = char(0x5a ^ (i * 31));
        write(damaged, bytes.left(bytes.size() / 3));
        folderAsPicture = here.filePath(QStringLiteral("album.png"));
        EXPECT_TRUE(QDir().mkpath(folderAsPicture));
        missing = here.filePath(QStringLiteral("gone.mp4"));
    }

    static void write(QString const& path, QByteArray const& bytes)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    static QByteArray runFfmpeg(QStringList const& arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(test_support::ffmpegProgram(), arguments);
        process.waitForFinished(60000);
        return process.readAll();
    }
};

} // namespace file_preview_media
