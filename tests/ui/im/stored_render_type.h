#pragma once

#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/render_type.h"
#include "tests/support/vulkan_env.h"

namespace im_test {

// Stores the back-end the next engine root composes on, as the settings page stores it; Vulkan is set up for
// lavapipe first. Called before the fixture makes its engine root (from a base constructed before it).
inline void storeRenderType(core::video::RenderType type)
{
    if (type == core::video::RenderType::Metal)
        test_support::setUpVulkan();
    core::settings::globalSettings()->general()->setVideoRenderType(type);
}

} // namespace im_test
