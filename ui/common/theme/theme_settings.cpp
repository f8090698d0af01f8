#include "ui/common/theme/theme_settings.h"

#include "ui/common/app_settings/app_settings_object.h"
#include "ui/common/theme/theme.h"

namespace ui::common::theme {

namespace {

QString const themePathValue = QStringLiteral("theme_path_v3");

} // namespace

class ThemeSettings::Impl : public AppSettingsObject
{
public:
    Impl() { initFromUIRoot(QStringLiteral("theme_settings")); }

    void loadFromSettings() override
    {
        QString const stored = getValue(themePathValue, standardThemePath(StandardTheme::night)).toString();
        if (stored != path)
            path = stored;
    }

    bool saveToSettings(bool) override { return setValue(themePathValue, path); }

    QString path;
};

ThemeSettings::ThemeSettings() : d(std::make_unique<Impl>()) {}

ThemeSettings::~ThemeSettings() = default;

QString ThemeSettings::themePath() const
{
    return d->path;
}

void ThemeSettings::setThemePath(QString const& path)
{
    if (path == d->path)
        return;
    d->path = path;
    d->setValue(themePathValue, path);
}

} // namespace ui::common::theme
