#pragma once

#include <QRect>
#include <QVector>

#include <memory>

namespace core::media {
class IVideoSample;
}

namespace core::media::desktop {

// One captured piece of the desktop: the picture and the part of the desktop it shows, in global desktop
// coordinates. An area spanning several displays comes as one frame per display.
struct DesktopFrame
{
    std::shared_ptr<IVideoSample> sample;
    QRect rect;
};

} // namespace core::media::desktop
