#pragma once

// How widgets reach the theme: through the application object, which may be missing (in tools and in tests that
// build a widget alone); a widget then draws nothing themed.

#include "ui/application.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"

#include <memory>

namespace ui::common {

inline theme::ThemeManager* themeManager()
{
    Application const* const application = ui::app();
    return application ? application->themeManager() : nullptr;
}

inline std::shared_ptr<theme::Theme> currentTheme()
{
    theme::ThemeManager const* const manager = themeManager();
    return manager ? manager->currentTheme() : nullptr;
}

} // namespace ui::common
