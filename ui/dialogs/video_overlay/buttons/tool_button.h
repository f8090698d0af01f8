#pragma once

#include "ui/controls/flat_button.h"

#include <QString>

#include <memory>

namespace ui::common {
class ColorTable;
namespace theme {
class Theme;
}
} // namespace ui::common

namespace ui::dialogs::video_overlay::buttons {

// The strip's buttons at rest: transparent until the pointer is over them, then in the theme's control colours
// (state id 0).
ui::common::ColorTable idleBackground(ui::common::theme::Theme const& theme);

// The icon button of the Overlay Mode strip, 46 by 46 points: transparent until the pointer is over it, filled with the
// theme's accent while its state id is odd (1 and 3: active), rounded, without a border. The state id also chooses the
// icon key's picture. It has no tool tip of its own; clicks come out of BaseButton::clicked. The colours follow
// theme changes.
class ToolButton : public ui::controls::FlatButton
{
    Q_OBJECT

public:
    ToolButton(QString const& iconKey, QWidget* parent = nullptr);
    ~ToolButton() override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// The product-logo button of the strip (46 by 46 points) that returns to the full main window ("Full Mode");
// transparent until hovered, with a thin border in the theme's second colour. Its clicks come out of
// BaseButton::clicked.
class ExpandButton : public ui::controls::FlatButton
{
    Q_OBJECT

public:
    explicit ExpandButton(QWidget* parent = nullptr);
    ~ExpandButton() override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::video_overlay::buttons
