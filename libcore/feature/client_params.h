#pragma once

#include "libcore/feature/config.h"

#include <cstdint>
#include <string>

namespace core::feature {

// What the feature manager's getters answer from, copied once from the configuration.
struct ClientParams
{
    std::int64_t textsPerPreset = -1;
    std::wstring companyName;
    std::wstring companyNameSystem;
    std::wstring applicationName;
    std::wstring applicationNameSystem;
    std::int32_t copyRightYear = 0;
    DisabledFeaturesConfig disabled{};
    std::string virtualMicrophoneName;
    bool loginIsMandatory = false;
    bool defaultRepeatPlaylist = false;
    bool restoreSelectedObject = false;
    bool selectObjectByPress = false;
    bool editObjectByPress = false;
};

} // namespace core::feature
