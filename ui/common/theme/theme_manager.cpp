#include "ui/common/theme/theme_manager.h"

#include "libcore/log/log_wrapper.h"
#include "ui/common/theme/color_map.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_loader.h"
#include "ui/common/theme/theme_settings.h"

#include <QCursor>

namespace ui::common::theme {

struct ThemeManager::Impl
{
    ThemeSettings settings;
    std::shared_ptr<Theme> currentTheme;
    std::shared_ptr<ColorMap> colorMap;
    std::shared_ptr<Theme> darkTheme;
    QString currentPath;
};

ThemeManager::ThemeManager() : d(std::make_unique<Impl>())
{
    load(d->settings.themePath());
    if (!d->currentTheme) {
        // Every themed paint reads the current theme; a saved path that names no usable file must not leave the
        // interface without one.
        QString const fallback = standardThemePath(StandardTheme::night);
        VZ_LOG(P7::Warning, vz::log::Channel::Ui)
            << "theme '" << d->settings.themePath() << "' cannot be loaded, using '" << fallback << "'";
        load(fallback);
    }

    // The fixed dark theme has a colour map of its own, so that a switch of the current theme leaves it alone.
    ThemeLoader loader(standardThemePath(StandardTheme::night));
    if (loader.load()) {
        d->darkTheme = std::make_shared<Theme>(loader.name(), loader.friendlyName(),
                                               std::make_shared<ColorMap>(loader.colors()), loader.fonts());
    }
}

ThemeManager::~ThemeManager() = default;

void ThemeManager::load(QString const& path)
{
    if (path == d->currentPath)
        return;
    ThemeLoader loader(path);
    if (!loader.load())
        return;
    if (d->colorMap)
        d->colorMap->changeColors(loader.colors());
    else
        d->colorMap = std::make_shared<ColorMap>(loader.colors());
    auto theme = std::make_shared<Theme>(loader.name(), loader.friendlyName(), d->colorMap, loader.fonts());
    d->settings.setThemePath(path);
    d->currentPath = path;
    d->currentTheme = std::move(theme);
    emit themeChanged();
}

std::shared_ptr<Theme> ThemeManager::currentTheme() const
{
    return d->currentTheme;
}

std::shared_ptr<Theme> ThemeManager::vezmoraDarkTheme() const
{
    return d->darkTheme;
}

QCursor ThemeManager::cursor(core::misc::CursorShape) const
{
    return QCursor();
}

} // namespace ui::common::theme

#include "moc_theme_manager.cpp"
