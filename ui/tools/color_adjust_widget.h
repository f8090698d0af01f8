#pragma once

#include "ui/services.h"

#include <QWidget>

#include <memory>

class QEvent;

namespace core::facade {
class Facades;
}

namespace ui::tools {

// The "Color Adjustment" section of the selected layer's tools: a switch that turns the adjustment on and off, and
// while it is on six sliders, -255 to 255, for the brightness, contrast, saturation and red, green and blue of the
// selected layer, with a button that gives the layer its colours back. Switching off gives them back too.
//
// Whether the adjustment is on, and whether the section is open, is kept per scene (the global scene when the
// selection lies there, the live scene otherwise) in the interface's stored settings, so that the section comes
// back as it was when the user returns to that scene or starts the program again; the state of a scene that no
// longer exists is dropped. The sliders follow the layer's colours also when they are changed elsewhere.
//
// Without facades the section shows its header and drives nothing; without the interface's settings the state lasts
// for this widget only. UI thread only.
class ColorAdjustWidget : public QWidget
{
    Q_OBJECT

public:
    ColorAdjustWidget(core::facade::Facades* core, Services const& services, QWidget* parent = nullptr);
    ~ColorAdjustWidget() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools
