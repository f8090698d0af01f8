#pragma once

#include <QWidget>

namespace core::facade {
class Facades;
}

namespace ui::video::ballooned {

// The balloon that edits the selected layer's colour adjustment: brightness, contrast, saturation and the red, green
// and blue intensities, each -255 to 255. It always edits the layer selected now, writes each change at once and
// shows the changes made elsewhere; without a selected layer it writes nothing.
class Palette : public QWidget
{
public:
    // No parent: the caller owns it. Without facades (null) it edits nothing.
    explicit Palette(core::facade::Facades* core);
    ~Palette() override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::video::ballooned
