/*
 * Keeps one icon and paints it centred in the view. The first path creates the icon and connects
 * its repaint signal to update(); later paths, states and raster options change what the next
 * paint shows. The image is rasterised on each paint at the current frame size, so a resize or new
 * options need no cache to be cleared.
 */
#include "ui/helpers/mac/cocoa_svg_view.h"

#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/svg_icon/svg_raster_options.h"
#include "ui/helpers/mac/icon_view_frame.h"
#include "ui/helpers/mac/native_image.h"

#include <QPainter>

namespace ui::helpers::mac {

struct CocoaSVGView::Impl
{
    QString iconPath;
    std::unique_ptr<ui::common::SvgIcon> icon;
    std::shared_ptr<ui::common::theme::Theme> theme;
    ui::common::SVGRasterOptions svgRasterOptions;
};

CocoaSVGView::CocoaSVGView(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>()) {}

CocoaSVGView::~CocoaSVGView() = default;

QString CocoaSVGView::iconPath() const
{
    return d->iconPath;
}

void CocoaSVGView::setIconPath(QString const& path)
{
    if (d->iconPath == path)
        return;
    d->iconPath = path;
    // The icon object is reused, so its theme and its repaint connection stay in place.
    if (d->icon) {
        d->icon->setIcon(path);
        return;
    }
    d->icon = std::make_unique<ui::common::SvgIcon>(path, d->theme);
    connect(d->icon.get(), &ui::common::SvgIcon::repaintNeeded, this, [this] { update(); });
    // The connection was made only after the icon was constructed, so the first paint is asked for
    // here.
    update();
}

ui::common::SVGRasterOptions CocoaSVGView::svgRasterOptions() const
{
    return d->svgRasterOptions;
}

void CocoaSVGView::setSvgRasterOptions(ui::common::SVGRasterOptions const& options)
{
    d->svgRasterOptions = options;
    update();
}

void CocoaSVGView::transTo(ui::common::State const& state)
{
    // A state given before the first path is not remembered; the owner has to call transTo again
    // once the icon exists.
    if (d->icon)
        d->icon->transToState(state);
}

void CocoaSVGView::setTheme(std::shared_ptr<ui::common::theme::Theme> theme)
{
    d->theme = std::move(theme);
}

QRect CocoaSVGView::iconViewFrame() const
{
    return centredIntegralFrame(rect(), recommendedSize());
}

QSize CocoaSVGView::recommendedSize() const
{
    // The zero size also becomes the size hint, so a view without an icon asks a layout for no
    // room.
    return d->icon ? d->icon->recomendedSize() : QSize(0, 0);
}

QSize CocoaSVGView::fittingSize() const
{
    return recommendedSize();
}

QSize CocoaSVGView::sizeHint() const
{
    return fittingSize();
}

void CocoaSVGView::paintEvent(QPaintEvent*)
{
    if (!d->icon)
        return;
    QPainter painter(this);
    QRect const frame = iconViewFrame();
    QImage const image = renderSVGToNSImage(d->icon.get(), frame.size(), d->svgRasterOptions);
    if (!image.isNull())
        painter.drawImage(QRectF(frame), image);
}

} // namespace ui::helpers::mac

#include "moc_cocoa_svg_view.cpp"
