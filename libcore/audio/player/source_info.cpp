#include "libcore/audio/player/source_info.h"

#include "platform/av/audio_file_decoder.h"

#include <QFileInfo>

#include <utility>

namespace core::audio::source {

Info::Info(Type type, QString title, QString location)
    : type(type), title(std::move(title)), location(std::move(location))
{}

Info::~Info() = default;

RadioInfo::RadioInfo(QString const& url) : Info(Type::radio, url, url) {}

FileInfo::FileInfo(QString const& path) : Info(Type::file, QString(), path)
{
    TrackInfo const track = trackInfo(path);
    title = track.title;
    duration = track.duration;
}

FileInfo::FileInfo(QString const& path, QString const& title, unsigned long durationMs)
    : Info(Type::file, title, path), duration(durationMs)
{}

} // namespace core::audio::source

namespace core::audio {

TrackInfo trackInfo(QString const& path)
{
    TrackInfo info;
    info.title = QFileInfo(path).baseName();
    // The whole file's length as its container tells it, also for a file whose sound cannot be decoded.
    info.duration = platform::av::mediaDurationMs(path.toStdString());
    return info;
}

} // namespace core::audio
