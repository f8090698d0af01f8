#include "ui/controls/ellipse_progress_shield.h"

#include "ui/common/ellipse_progress_renderer.h"
#include "ui/common/types/dpi.h"

#include <QPainter>

namespace ui::controls {

struct EllipseProgressShield::Data
{
    explicit Data(QWidget* owner) : owner(owner) {}

    QWidget* owner;
    ui::common::EllipseProgressRenderer renderer;
    QSize ellipseSize{ui::common::types::DPIX(40), ui::common::types::DPIY(40)};
    double progress = 0.0;
};

EllipseProgressShield::EllipseProgressShield() : QWidget(nullptr), d(std::make_unique<Data>(this)) {}

EllipseProgressShield::~EllipseProgressShield() = default;

void EllipseProgressShield::setProgress(double progress)
{
    d->progress = progress;
    update();
}

double EllipseProgressShield::progress() const
{
    return d->progress;
}

void EllipseProgressShield::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QRect const ellipse((width() - d->ellipseSize.width()) / 2, (height() - d->ellipseSize.height()) / 2,
                        d->ellipseSize.width(), d->ellipseSize.height());
    d->renderer.renderProgress(painter, rect(), ellipse, d->progress);
}

} // namespace ui::controls
