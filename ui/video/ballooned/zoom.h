#pragma once

#include <QWidget>

namespace core::facade {
class Facades;
}

namespace ui::video::ballooned {

// The balloon that edits the selected layer's zoom, 100 % to 400 %. It always edits the layer selected now, writes
// each change at once and shows the changes made elsewhere; without a selected layer it writes nothing.
class Zoom : public QWidget
{
    Q_OBJECT

public:
    // No parent: the caller owns it. Without facades (null) it edits nothing.
    explicit Zoom(core::facade::Facades* core);
    ~Zoom() override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::video::ballooned
