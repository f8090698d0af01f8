#pragma once

#include "ui/helpers/painting/shadow_box.h"
#include "ui/video/edit_box.h"

#include <QMargins>
#include <QPointer>

namespace core::facade {
class Facades;
class Preview;
} // namespace core::facade

namespace ui::video {

class EditBoxControls;

// The backdrop's card sizing, apart so that its arithmetic can be checked on its own.
class EditBox::Impl
{
public:
    Impl(EditBox* widget, core::facade::Facades* core);

    // The card width for a height, and the card height for a width, so that the picture inside the card's margins
    // has the composed frame's aspect.
    int controlsWidthByHeight(int height) const;
    int controlsHeightByWidth(int width) const;

    void resizeEvent();
    void paintEvent();
    void drawControlsShadow(QPainter& painter);

    EditBox* const widget;
    EditBoxControls* controls = nullptr;
    core::facade::Facades* const core;
    // Guarded, as the engine may go before a window kept past it.
    QPointer<core::facade::Preview> const preview;
    ui::helpers::ShadowBox shadow;
    QMargins const margins;
    int const spacing;
    double const cornerRadius;
};

} // namespace ui::video
