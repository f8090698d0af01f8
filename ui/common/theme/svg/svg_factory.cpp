/*
 * Turns an icon key into a drawable icon: the table gives sets of four paths, each set becomes a
 * visual icon with one renderer per visual state, and these together form the icon. Each renderer
 * receives the shared colour map, which therefore lives as long as any of them.
 */
#include "ui/common/theme/svg/svg_factory.h"

#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/common/theme/color_map.h"
#include "ui/common/theme/svg/svg_renderer.h"
#include "ui/common/theme/svg/svg_visual_icon.h"

#include <vector>

namespace ui::common::theme {

SvgFactory::SvgFactory(std::shared_ptr<ColorMap> colorMap, QString const& iconFolder)
    : m_colorMap(std::move(colorMap)), m_iconFolder(iconFolder)
{}

SvgFactory::~SvgFactory() = default;

std::shared_ptr<SvgRenderer> SvgFactory::renderer(QString const& path, VisualState visualState) const
{
    return std::make_shared<SvgRenderer>(path, m_colorMap, visualState);
}

std::shared_ptr<SvgVisualIcon> SvgFactory::visualIcon(IconStatePaths const& paths) const
{
    QMap<VisualState, std::shared_ptr<SvgRenderer>> renderers;
    // Each visual state gets its own renderer even if the paths are equal, because the renderer
    // completes colour placeholders with its state. Unless the map has a plain "accent", the
    // placeholder "&accent&" reads "accent::hover" in the hover renderer.
    renderers.insert(VisualState::normal, renderer(paths.normal, VisualState::normal));
    renderers.insert(VisualState::hover, renderer(paths.hover, VisualState::hover));
    renderers.insert(VisualState::pressed, renderer(paths.pressed, VisualState::pressed));
    renderers.insert(VisualState::disabled, renderer(paths.disabled, VisualState::disabled));
    return std::make_shared<SvgVisualIcon>(renderers);
}

std::unique_ptr<SvgIconRenderer> SvgFactory::iconRenderer(QString const& key) const
{
    std::vector<std::shared_ptr<SvgVisualIcon>> visualIcons;
    // The table's order is kept in the vector, one visual icon per set of paths.
    for (IconStatePaths const& paths : m_icons.iconPaths(key)) {
        visualIcons.push_back(visualIcon({m_iconFolder + paths.normal, m_iconFolder + paths.hover,
                                          m_iconFolder + paths.pressed, m_iconFolder + paths.disabled}));
    }
    return std::make_unique<SvgIconRenderer>(std::move(visualIcons));
}

} // namespace ui::common::theme
