#include "ui/common/theme/svg/svg_visual_icon.h"

#include "ui/common/state.h"
#include "ui/common/theme/svg/svg_renderer.h"

#include <QSize>

namespace ui::common::theme {

struct SvgVisualIcon::Impl
{
    QMap<VisualState, std::shared_ptr<SvgRenderer>> renderers;
    VisualState visualState = VisualState::normal;

    SvgRenderer* current() const { return renderers.value(visualState).get(); }
};

SvgVisualIcon::SvgVisualIcon(QMap<VisualState, std::shared_ptr<SvgRenderer>> const& renderers)
    : d(std::make_unique<Impl>())
{
    d->renderers = renderers;
}

SvgVisualIcon::~SvgVisualIcon() = default;

QSize SvgVisualIcon::size() const
{
    SvgRenderer* const renderer = d->current();
    return renderer ? renderer->size() : QSize(-1, -1);
}

VisualState SvgVisualIcon::visualState() const
{
    return d->visualState;
}

void SvgVisualIcon::setVisualState(VisualState visualState)
{
    d->visualState = visualState;
}

void SvgVisualIcon::render(QPainter* painter, QRect const& rect)
{
    if (SvgRenderer* const renderer = d->current())
        renderer->render(painter, rect);
}

void SvgVisualIcon::renderF(QPainter* painter, QRectF const& rect)
{
    if (SvgRenderer* const renderer = d->current())
        renderer->renderF(painter, rect);
}

} // namespace ui::common::theme
