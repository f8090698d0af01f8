#pragma once

#include "libcore/video/source/info/info.h"

#include <cstdint>

namespace core::video::source::info {

// A web video, played to its end.
class YoutubeInfo : public CroppableSourceInfo
{
    Q_OBJECT

public:
    // The web-video player's quality; its values belong to the player, the descriptor only keeps the number.
    enum class Quality : std::int32_t
    {
    };

    YoutubeInfo(QString const& url, QString const& name, Quality quality);
    ~YoutubeInfo() override;

    QString url() const { return m_url; }
    void setUrl(QString const& url);

    Quality quality() const { return m_quality; }
    void setQuality(Quality quality);

    bool compare(Info const* other) const override;
    bool canChangeDuration() const override { return false; }

signals:
    void urlChanged();
    void qualityChanged();

private:
    QString m_url;
    Quality m_quality;
};

} // namespace core::video::source::info
