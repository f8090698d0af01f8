#pragma once

#include "ui/common/theme/theme_icons.h"

#include <QString>

#include <memory>

namespace ui::common {
class SvgIconRenderer;
enum class VisualState : int;
} // namespace ui::common

namespace ui::common::theme {

class ColorMap;
class SvgRenderer;
class SvgVisualIcon;

// Makes a theme's icons from the icon table, read once when the factory is made. Every icon it hands out has
// renderers and file contents of its own and shares only the colour map, so it outlives the factory and the
// theme that made it.
class SvgFactory
{
public:
    SvgFactory(std::shared_ptr<ColorMap> colorMap, QString const& iconFolder);
    ~SvgFactory();

    // The path is used as given, without the icon folder.
    std::shared_ptr<SvgRenderer> renderer(QString const& path, VisualState visualState) const;
    // The paths are used as given, without the icon folder.
    std::shared_ptr<SvgVisualIcon> visualIcon(IconStatePaths const& paths) const;
    // The icon of a key of the icon table, its paths taken relative to the icon folder. An unknown key gives an
    // icon without logical states.
    std::unique_ptr<SvgIconRenderer> iconRenderer(QString const& key) const;

private:
    std::shared_ptr<ColorMap> m_colorMap;
    QString m_iconFolder;
    ThemeIcons m_icons;
};

} // namespace ui::common::theme
