#pragma once

#include "ui/controls/flat_button.h"

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::dialogs::video_overlay::buttons {

// The live-streaming button of the Overlay Mode strip, 46 by 46 points in the theme's accent. It turns red (state
// id 2) while an RTMP broadcast is starting or live or the NDI output runs, whatever its highlighted flag; otherwise
// its state id is 1 while highlighted (the strip sets it while the streaming list is open) and 0. Its clicks come
// out of BaseButton::clicked; it starts and stops nothing itself.
//
// Without facades it stays in its idle look. Interface thread only; the facades outlive it.
class StreamButton : public ui::controls::FlatButton
{
    Q_OBJECT

public:
    StreamButton(core::facade::Facades* core, QWidget* parent = nullptr);
    ~StreamButton() override;

    // Nothing changes when the flag is the one it has.
    void setHighlighted(bool highlighted);
    bool isHighlighted() const;

    // True while any broadcast it follows runs.
    bool isLive() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::video_overlay::buttons
