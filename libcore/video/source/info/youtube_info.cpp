/*
 * Stores a web video's address and quality, emitting a change signal only when a setter receives a
 * value that differs from the stored one.
 */
#include "libcore/video/source/info/youtube_info.h"

namespace core::video::source::info {

YoutubeInfo::YoutubeInfo(QString const& url, QString const& name, Quality quality)
    : CroppableSourceInfo(Type::Youtube, name), m_url(url), m_quality(quality)
{}

YoutubeInfo::~YoutubeInfo() = default;

void YoutubeInfo::setUrl(QString const& url)
{
    if (url == m_url)
        return;
    m_url = url;
    emit urlChanged();
}

void YoutubeInfo::setQuality(Quality quality)
{
    if (quality == m_quality)
        return;
    m_quality = quality;
    emit qualityChanged();
}

bool YoutubeInfo::compare(Info const* other) const
{
    if (!CroppableSourceInfo::compare(other))
        return false;
    // A static_cast checks nothing at run time, so the base comparison has to stay ahead of it.
    auto const* const youtube = static_cast<YoutubeInfo const*>(other);
    return youtube->m_url == m_url && youtube->m_quality == m_quality;
}

} // namespace core::video::source::info

#include "moc_youtube_info.cpp"
