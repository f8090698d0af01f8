#pragma once

#include <QWidget>

namespace core::facade {
class Facades;
}

namespace ui::video::ballooned {

// The balloon that edits how the selected layer's picture sits in it: the scale mode, the crop (through the crop
// dialog its owner opens), the corner radius, the opacity, quarter turns and the two flips. It always edits the layer
// selected now, writes each change at once and shows the changes made elsewhere; without a selected layer its
// controls still move and write nothing.
class Transform : public QWidget
{
    Q_OBJECT

public:
    // No parent: the caller owns it. Without facades (null) it edits nothing.
    explicit Transform(core::facade::Facades* core);
    ~Transform() override;

signals:
    // The Crop button was clicked.
    void cropDialogInvoked();
    // The scale-mode list opened and closed.
    void popupMenuShown();
    void popupMenuHidden();

private:
    class Impl;
    Impl* d;
};

} // namespace ui::video::ballooned
