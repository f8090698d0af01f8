#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::tools::audio {

// The tool panel of the background-music player: a header with the back button, the title and the menus (open,
// save, mute, delete; remove all or the current item), the transport (previous, play or pause, next, repeat,
// shuffle), the list, and the equaliser rows. It keeps nothing of its own: every control reads and drives the audio
// player facade, whose reports keep the controls current.
class PlaylistSettings : public QWidget
{
    Q_OBJECT

public:
    // Without facades the panel shows its controls and drives nothing.
    PlaylistSettings(core::facade::Facades* core, QWidget* parent = nullptr);
    ~PlaylistSettings() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::audio
