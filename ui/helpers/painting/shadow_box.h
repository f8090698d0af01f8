#pragma once

#include <memory>

class QColor;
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
    // Its alpha scales the whole shadow.
    void setColor(QColor const& color);
    void setCorners(double radius);

    // The rectangle the shadow of an object rectangle fills: grown on every side by half the blur's window.
    QRect calcShadowRect(QRect const& objectRect) const;
    // Fills the rectangle (a calcShadowRect of the object) with the shadow.
    void drawShadow(QPainter* painter, QRect const& shadowRect);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::helpers
