#pragma once

#include "ui/common/svg_icon/i_svg_icon_renderer.h"

#include <memory>
#include <vector>

namespace ui::common::theme {

class SvgVisualIcon;

// A theme's icon as controls draw it: one visual icon per logical state, the one at index i serving the State of
// id i. Drawing sets the visual icon's visual state from the State, and the visual icon keeps it afterwards.
class SvgIconRenderer : public ISvgIconRenderer
{
public:
    explicit SvgIconRenderer(std::vector<std::shared_ptr<SvgVisualIcon>> visualIcons);
    ~SvgIconRenderer() override;

    SvgIconRenderer(SvgIconRenderer const&) = delete;
    SvgIconRenderer& operator=(SvgIconRenderer const&) = delete;

    int availableStateCount() const override;
    // The first logical state's size at the visual state last set on it; (-1, -1) for an icon without states.
    QSize size() const override;
    void setRotation(double degrees) override;
    // A State whose id names no logical state of the icon draws nothing.
    void render(QPainter* painter, QRect const& rect, State const& state) const override;
    void renderF(QPainter* painter, QRectF const& rect, State const& state) const override;

private:
    std::vector<std::shared_ptr<SvgVisualIcon>> m_visualIcons;
};

} // namespace ui::common::theme
