// The engine root's side of the virtual-background usage, apart from the rest so that what is built over the
// parts themselves does not link the whole engine.
#include "libcore/metrics/virtual_background_metrics.h"

#include "core/core/core.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/virtual_background/instance_register.h"

namespace core::metrics {

namespace {

std::shared_ptr<video::virtual_background::InstanceRegister> registerOf(Core* core)
{
    video::ICore* const video = core ? core->videoCore() : nullptr;
    return video ? video->virtualBackgroundInstanceRegister() : nullptr;
}

} // namespace

VirtualBackgroundMetrics::VirtualBackgroundMetrics(Core* core, QObject* parent)
    : VirtualBackgroundMetrics(registerOf(core), core ? core->virtualBackgroundCore() : nullptr, parent)
{
    m_core = core;
}

} // namespace core::metrics
