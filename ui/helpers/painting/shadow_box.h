#pragma once

#include <memory>

class QColor;
class QMargins;
class QPainter;
class QRect;

namespace ui::helpers {

// The soft shadow of a rounded rectangle of any size. One small blurred rounded square is rendered and stretched
// over the rectangle asked for, its edges kept and its middle stretched; it is rendered again only after a setter
// changed something, so a shadow repainted with every frame of an animation costs a few pixmap draws.
class ShadowBox
{
public:
    ShadowBox();
    ~ShadowBox();
    ShadowBox(ShadowBox const&) = delete;
    ShadowBox& operator=(ShadowBox const&) = delete;

    // The blur's sigma in pixels; a negative value is taken as 0, a hard shadow.
    void setBlurStrength(int strength);
    int blurStrength() const;
    // Its alpha scales the whole shadow.
    void setColor(QColor const& color);
    QColor color() const;
    // The corner radius of the shaded rectangle, in pixels.
    void setCorners(double radius);
    double corners() const;

    // How far the shadow reaches beyond the object on each side: half the blur's window.
    QMargins shadowMargins() const;
    // The rectangle the shadow of an object rectangle fills, and back.
    QRect calcShadowRect(QRect const& objectRect) const;
    QRect calcObjectRect(QRect const& shadowRect) const;
    // Fills the rectangle (a calcShadowRect of the object) with the shadow; the caller paints its surface into the
    // object rectangle afterwards.
    void drawShadow(QPainter* painter, QRect const& shadowRect);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::helpers
