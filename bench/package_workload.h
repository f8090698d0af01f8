#pragma once

// The workload of the package benches: media made once by ffmpeg (movies of noise, so that their size is their
// bitrate's, and pictures) and a project of 200 scenes of 4 layers that show them, each scene with a text, a clock
// and a small drawing. The engine's package bench and the interface's write and read the same package from it.

#include "libcore/info/records.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/movie_info.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace bench::package_workload {

namespace info = core::info;
namespace src = core::video::source::info;
using Clock = std::chrono::steady_clock;

constexpr int kScenes = 200;
constexpr int kLayers = 4;
constexpr int kMovies = 4;
constexpr int kImages = 8;

inline double seconds(Clock::duration elapsed)
{
    return std::chrono::duration<double>(elapsed).count();
}

// Runs a program to its end; throws when it cannot start or does not succeed.
inline void runTool(QString const& program, QStringList const& arguments, QString const& folder = QString())
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw std::runtime_error((program + QStringLiteral(" failed: ") + arguments.join(' ')).toStdString());
}

inline double timeTool(QString const& program, QStringList const& arguments, QString const& folder = QString())
{
    auto const start = Clock::now();
    runTool(program, arguments, folder);
    return seconds(Clock::now() - start);
}

inline qint64 folderBytes(QString const& folder, int* files = nullptr)
{
    qint64 total = 0;
    int count = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
        ++count;
    }
    if (files)
        *files = count;
    return total;
}

// The shared media: movies of noise (so that their size is their bitrate's) and pictures, made once by ffmpeg.
struct Media
{
    QStringList movies;
    QStringList images;
};

inline Media makeMedia(QString const& folder, qint64 mediaMiB)
{
    QDir().mkpath(folder);
    Media media;
    for (int k = 0; k < kImages; ++k) {
        bool const png = k % 2 == 0;
        QString const path = QDir(folder).filePath(QStringLiteral("picture_%1.%2").arg(k).arg(png ? "png" : "jpg"));
        runTool(QStringLiteral("ffmpeg"),
                {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                 QStringLiteral("testsrc2=size=1920x1080:rate=1,noise=alls=%1:allf=u").arg(20 + 10 * k), "-frames:v",
                 "1", "-q:v", "2", path});
        media.images << path;
    }
    qint64 const picturesBytes = folderBytes(folder);
    // Each movie takes an equal share of what the pictures leave, at 60 Mbit/s.
    double const movieBytes =
        double(std::max<qint64>(mediaMiB << 20, picturesBytes + (16 << 20)) - picturesBytes) / kMovies;
    double const bitrate = 60e6;
    double const duration = movieBytes * 8.0 / bitrate;
    for (int k = 0; k < kMovies; ++k) {
        QString const path = QDir(folder).filePath(QStringLiteral("movie_%1.mp4").arg(k));
        runTool(QStringLiteral("ffmpeg"),
                {"-nostdin", "-loglevel",
                 "error",    "-y",
                 "-f",       "lavfi",
                 "-i",       QStringLiteral("testsrc2=size=1920x1080:rate=30,noise=alls=%1:allf=t").arg(30 + 5 * k),
                 "-t",       QString::number(duration, 'f', 2),
                 "-c:v",     "mpeg4",
                 "-b:v",     "60M",
                 "-minrate", "60M",
                 "-maxrate", "60M",
                 "-bufsize", "30M",
                 "-pix_fmt", "yuv420p",
                 "-threads", "4",
                 path});
        media.movies << path;
    }
    return media;
}

inline info::SourceInfo item(src::info_ptr const& descriptor)
{
    return {descriptor, false, {}, {}};
}

// 200 scenes of 4 layers; every layer shows a picture and a movie of the shared media (each scene its own choice
// of them), every scene has a text, a clock and a small drawing.
inline info::ProjectInfo makeProject(Media const& media)
{
    info::ProjectInfo project;
    project.hasMicrophones = false;
    project.hasAudioPlaylist = false;
    QImage drawing(320, 180, QImage::Format_ARGB32_Premultiplied);
    drawing.fill(Qt::transparent);
    for (int y = 40; y < 140; ++y)
        drawing.setPixel(y + 60, y, qRgba(255, 0, 0, 255));
    for (int scene = 0; scene < kScenes; ++scene) {
        info::PresetInfo preset;
        preset.index = scene;
        preset.name = QStringLiteral("Scene %1").arg(scene + 1);
        preset.pipMode = core::video::pip::FreePip;
        for (int k = 0; k < kLayers; ++k) {
            info::LayerInfo layer;
            layer.index = k;
            layer.geometry = QRectF(0.05 + 0.2 * k, 0.1, 0.4, 0.4);
            layer.opacity = 100;
            layer.sources.push_back(
                item(QSharedPointer<src::ImageInfo>::create(media.images[(scene + k) % media.images.size()])));
            layer.sources.push_back(
                item(QSharedPointer<src::MovieInfo>::create(media.movies[(scene + k) % media.movies.size()])));
            preset.layers.push_back(std::move(layer));
        }
        info::TextInfo text;
        text.index = 0;
        text.text = QStringLiteral("Scene %1 lower line").arg(scene + 1);
        text.enabled = true;
        text.visible = true;
        text.textColor = Qt::white;
        text.backgroundColor = QColor(0, 0, 0, 128);
        text.rect = QRectF(0.0, 0.85, 1.0, 0.1);
        preset.objects.texts.push_back(text);
        info::TimeInfo time;
        time.index = 1;
        time.clock.disabled = false;
        time.clock.visible = true;
        time.clock.scale = 1.0f;
        time.clock.color = Qt::white;
        time.clock.position = QPointF(0.9, 0.05);
        preset.objects.times.push_back(time);
        info::DrawInfo draw;
        draw.index = 2;
        draw.picture = drawing;
        preset.objects.draws.push_back(draw);
        project.presets.emplace(scene, std::move(preset));
    }
    return project;
}

} // namespace bench::package_workload
