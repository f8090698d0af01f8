#include "libcore/audio/player/source_info.h"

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
    return info;
}

} // namespace core::audio
