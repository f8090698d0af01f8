#include "libcore/settings/types/live_renderer_mode.h"

namespace core::video {

QList<LiveRendererMode> enumLiveRendererModes()
{
    return {LiveRendererMode::Automatic, LiveRendererMode::Software, LiveRendererMode::OpenGL};
}

} // namespace core::video
