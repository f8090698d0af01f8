#pragma once

#include "ui/controls/frame_button.h"

#include <memory>

class QRect;
class QSize;

namespace ui::controls {

// A frame button with a tool's icon at the left and a small arrow at the right. Any click is a click; a click on
// the arrow also asks for the drop-down (dropClicked() before clicked). While the owner shows the drop-down it
// sets the dropped look, which draws the arrow a little lower.
class DropDownButton : public FrameButton
{
    Q_OBJECT

public:
    // The tool icon: a theme icon name or a ":" resource path.
    explicit DropDownButton(QString const& iconPath);
    ~DropDownButton() override;

    void setDropped(bool dropped);

    // Both icons side by side with 2 points between them.
    QSize getIconsSize() const;
    // The icon at the area's left and the arrow at its right, both centred vertically; dropped lowers the arrow
    // by 3 points. In an area narrower than both the two overlap.
    void getIconsGeometries(QRect const& area, bool dropped, QRect& iconRect, QRect& arrowRect) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void dropClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void onStateChanged(ui::common::State const& state) override;
    void clickEvent() override;

private:
    void updateTheme();

    struct Fields;
    std::unique_ptr<Fields> d;
};

} // namespace ui::controls
