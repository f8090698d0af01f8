#pragma once

#include "ui/settings/view_widget.h"

#include <memory>

namespace core::facade {
class Audio;
}
namespace ui::settings::tab_bar {
class Header;
}

namespace ui::settings::view {

// The Audio tab: the playback device and its volume, the microphones' noise suppression (from "Off" at 0 dB to
// -50 dB) and which sounds are played back for monitoring. Every control stores at once and follows the stored
// value, whatever changed it.
class Audio : public ui::settings::ViewWidget
{
    Q_OBJECT

public:
    Audio(ui::settings::tab_bar::Header* header, core::facade::Audio* audio, QWidget* parent = nullptr);
    ~Audio() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view
