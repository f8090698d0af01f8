#pragma once

#include "libcore/feature/feature_manager.h"
#include "libcore/misc/helpers/string_conversions.h"

#include <QSettings>
#include <QString>

#include <memory>

namespace settings_test {

// The application's native settings, opened under the company and application names of the build as the groups
// open them; a fresh object per call, so that it reads what the file holds now.
inline std::unique_ptr<QSettings> nativeSettings()
{
    auto const* features = core::feature::manager();
    return std::make_unique<QSettings>(core::misc::helpers::wtoq(features->companyNameSystem()),
                                       core::misc::helpers::wtoq(features->appNameSystem()));
}

} // namespace settings_test
