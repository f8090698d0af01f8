#pragma once

#include <QString>

#include <memory>

namespace ui::common::theme {

// The chosen theme's path, kept in the settings under "ui_root" / "theme_settings" as "theme_path_v3" and read
// when the object is made.
class ThemeSettings
{
public:
    ThemeSettings();
    ~ThemeSettings();

    ThemeSettings(ThemeSettings const&) = delete;
    ThemeSettings& operator=(ThemeSettings const&) = delete;

    QString themePath() const;
    // Writes the path at once when it differs from the one held; the same path writes nothing.
    void setThemePath(QString const& path);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::common::theme
