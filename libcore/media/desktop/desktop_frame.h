#pragma once

#include <QRect>
#include <QVector>

#include <memory>

namespace core::media {
class IVideoSample;
}

namespace core::media::desktop {

// One captured piece of the desktop: the picture and the part of the desktop it shows, in global desktop points.
// An area over several displays comes as one frame per display.
struct DesktopFrame
{
    std::shared_ptr<IVideoSample> sample;
    QRect rect;
};

using DesktopFrames = QVector<DesktopFrame>;

} // namespace core::media::desktop
