#pragma once

#include "ui/controls/switcher.h"

#include <QSizeF>
#include <memory>

namespace ui::settings::view {

// The switch between the day and the night theme: a day sky with a sun knob when off, a night sky with a moon knob
// when on, both cross-faded while the knob slides. Its pictures come from a folder of the program's images
// (":images/settings_dialog/general/" and its "small/" set), the track's size from the night picture at the screen's
// density, with the folder's denser copies ("_x1.5", "_x2") taken where the screen needs them. It knows nothing of
// themes: its owner loads one when the check box around it is clicked.
class DarkModeSwitcher : public ui::controls::Switcher
{
    Q_OBJECT

public:
    // The folder ends with "/".
    explicit DarkModeSwitcher(QString const& iconFolder, QWidget* parent = nullptr);
    ~DarkModeSwitcher() override;

    // The knob's size in pixels, and the density of the track pictures taken (1, 1.5 or 2).
    QSizeF knobSize() const;
    double pictureDensity() const;

    // The knob's rectangle at a position from 0 (off, left) to 1 (on, right).
    QRectF knobRect(double position) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view
