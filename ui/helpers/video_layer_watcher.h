#pragma once

#include <QSharedPointer>

namespace core::video {
class ICore;
namespace layer {
class ILayer;
}
} // namespace core::video

namespace ui::helpers {

// The layer the user has selected in the video core.
class VideoLayerWatcher
{
public:
    explicit VideoLayerWatcher(core::video::ICore* core);

    // Null when nothing is selected or the core has no scenes.
    QSharedPointer<core::video::layer::ILayer> activeLayer() const;

private:
    core::video::ICore* m_core;
};

} // namespace ui::helpers
