#pragma once

#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"
#include "ui/application.h"
#include "ui/services.h"

namespace test_support {

// What the program's assembly hands the widgets, as far as a widget test has it: the application object the test
// made (null without one), its shortcut manager (the whole program's; none in the light object) and the build's
// hidden features.
inline ui::Services uiServices()
{
    ui::Services services;
    services.application = ui::app();
    if (services.application)
        services.shortcuts = services.application->shortcutManager();
    if (core::feature::FeatureManager* const features = core::feature::manager())
        if (auto const ui = features->uiFeatureManager())
            services.hiddenFeatures = ui->hiddenFeatures();
    return services;
}

} // namespace test_support
