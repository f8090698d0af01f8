#include "ui/dialogs/youtube/info.h"

#include "core/facade/sources.h"

namespace ui::dialogs::youtube {

Info Info::generateYoutubeInfo(QString const& url)
{
    return generateYoutubeInfo(url, nullptr);
}

Info Info::generateYoutubeInfo(QString const& url, std::atomic<bool> const* cancelled)
{
    // Whatever went wrong, the address alone comes back, and the dialog shows its error page.
    core::facade::WebVideoDetails const details = core::facade::Sources::lookUpWebVideo(url, cancelled);
    Info info;
    info.quality = Quality::High;
    info.url = url;
    info.title = details.title;
    info.description = details.description;
    info.duration = details.duration;
    info.thumbnail = details.thumbnail;
    return info;
}

bool Info::isValid() const
{
    return !thumbnail.isNull() && !title.isEmpty() && !url.isEmpty() && duration != 0;
}

} // namespace ui::dialogs::youtube
