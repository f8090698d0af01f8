/*
 * Chooses the visual icon for a State by its id, puts it into the State's visual state and lets it
 * draw. Both ways of drawing go through one helper, so they treat ids alike.
 */
#include "ui/common/theme/svg/svg_icon_renderer.h"

#include "ui/common/state.h"
#include "ui/common/theme/svg/svg_visual_icon.h"

#include <QSize>

namespace ui::common::theme {

namespace {

SvgVisualIcon* visualIconOf(std::vector<std::shared_ptr<SvgVisualIcon>> const& visualIcons, State const& state)
{
    // With two visual icons, ids 0 and 1 are served, while -1 and 2 give null and so draw nothing.
    if (state.id() < 0 || state.id() >= static_cast<int>(visualIcons.size()))
        return nullptr;
    SvgVisualIcon* const icon = visualIcons[static_cast<std::size_t>(state.id())].get();
    // This must come before drawing, since the visual icon draws in the state it holds. It also
    // means that a const render changes the shared visual icon.
    if (icon)
        icon->setVisualState(state.visualState());
    return icon;
}

} // namespace

SvgIconRenderer::SvgIconRenderer(std::vector<std::shared_ptr<SvgVisualIcon>> visualIcons)
    : m_visualIcons(std::move(visualIcons))
{}

SvgIconRenderer::~SvgIconRenderer() = default;

int SvgIconRenderer::availableStateCount() const
{
    return static_cast<int>(m_visualIcons.size());
}

QSize SvgIconRenderer::size() const
{
    if (m_visualIcons.empty() || !m_visualIcons.front())
        return QSize(-1, -1);
    return m_visualIcons.front()->size();
}

void SvgIconRenderer::setRotation(double degrees)
{
    // The angle goes to every logical state, so it holds when the State's id changes.
    for (auto const& icon : m_visualIcons)
        if (icon)
            icon->setRotation(degrees);
}

void SvgIconRenderer::render(QPainter* painter, QRect const& rect, State const& state) const
{
    if (SvgVisualIcon* const icon = visualIconOf(m_visualIcons, state))
        icon->render(painter, rect);
}

void SvgIconRenderer::renderF(QPainter* painter, QRectF const& rect, State const& state) const
{
    if (SvgVisualIcon* const icon = visualIconOf(m_visualIcons, state))
        icon->renderF(painter, rect);
}

} // namespace ui::common::theme
