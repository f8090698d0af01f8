/*
 * Keeps one small shadow picture and stretches it to each rectangle drawn. The setters only store
 * a value and mark the picture stale; drawShadow renders it when needed, so several changes in a
 * row cost one rendering. Margins and rectangles come straight from the blur strength and need no
 * picture.
 */
#include "ui/helpers/painting/shadow_box.h"

#include "ui/helpers/painting/bordered_pixmap.h"
#include "ui/helpers/painting/mask_blur.h"
#include "ui/helpers/painting/shadow_generator.h"

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QPainter>
#include <QPixmap>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace ui::helpers {

struct ShadowBox::Impl
{
    int blurStrength = 3;
    QColor color = QColor(0, 0, 0, 20);
    double corners = 0.0;
    // True from the start, so the first draw renders before the empty pixmap in cached could be
    // used.
    bool dirty = true;
    BorderedPixmap cached{QPixmap()};

    // Half of the window that generateShadow adds to the shape's size, so the margins match the
    // rendered picture. Strength 3 gives boxes of 7 and 9, a window of 16 and a margin of 8;
    // strength 0 still gives 1.
    int margin() const { return gauss_window_width(blurStrength) / 2; }

    void render()
    {
        int const window = gauss_window_width(blurStrength);
        // A negative radius would shrink the picture below its shape; it is drawn square-cornered.
        double const radius = std::max(corners, 0.0);
        // Each border holds a whole edge's fall-off with its corner; the middle band lies wholly inside the shape,
        // so stretching it keeps the look at any size.
        int const border = (window & ~1) + static_cast<int>(std::ceil(radius));
        // At strength 3 and radius 10, border is 26 and side 56. The shadow picture is then 56 +
        // 16 = 72 wide, which leaves a middle of 72 - 52 = 20 pixels to stretch.
        int const side = 2 * border + 4;
        QImage shape(side, side, QImage::Format_ARGB32);
        shape.fill(Qt::transparent);
        {
            QPainter painter(&shape);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.drawRoundedRect(QRectF(0, 0, side, side), radius, radius, Qt::AbsoluteSize);
        }
        cached = BorderedPixmap(QPixmap::fromImage(ShadowGenerator::generateShadow(shape, blurStrength, color)));
        cached.setBorders(border, border, border, border);
    }
};

ShadowBox::ShadowBox() : d(std::make_unique<Impl>()) {}

ShadowBox::~ShadowBox() = default;

void ShadowBox::setBlurStrength(int strength)
{
    strength = std::max(strength, 0);
    // An unchanged value keeps the rendered picture, so setting the same strength again costs
    // nothing.
    if (strength != d->blurStrength) {
        d->blurStrength = strength;
        d->dirty = true;
    }
}

int ShadowBox::blurStrength() const
{
    return d->blurStrength;
}

void ShadowBox::setColor(QColor const& color)
{
    if (color != d->color) {
        d->color = color;
        d->dirty = true;
    }
}

QColor ShadowBox::color() const
{
    return d->color;
}

void ShadowBox::setCorners(double radius)
{
    if (radius != d->corners) {
        d->corners = radius;
        d->dirty = true;
    }
}

double ShadowBox::corners() const
{
    return d->corners;
}

QMargins ShadowBox::shadowMargins() const
{
    int const m = d->margin();
    return QMargins(m, m, m, m);
}

QRect ShadowBox::calcShadowRect(QRect const& objectRect) const
{
    return objectRect.marginsAdded(shadowMargins());
}

QRect ShadowBox::calcObjectRect(QRect const& shadowRect) const
{
    return shadowRect.marginsRemoved(shadowMargins());
}

void ShadowBox::drawShadow(QPainter* painter, QRect const& shadowRect)
{
    if (d->dirty) {
        d->render();
        d->dirty = false;
    }
    d->cached.draw(painter, shadowRect);
}

} // namespace ui::helpers
