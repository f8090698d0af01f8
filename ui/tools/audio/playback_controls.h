#pragma once

#include "ui/controls/combo_box/combo_box.h"

#include <QWidget>

#include <memory>

namespace core::facade {
class Audio;
}

namespace ui::tools::audio {

// The drop-down list of the program's playback device: "Default playback device" (the system's default output),
// then the devices present in the sound server's order. It shows the stored choice and writes the user's; a stored
// device that is not present stays listed under its name, disabled, until it is back. Without the facade it lists
// the default entry alone and stores nothing.
class PlaybackDeviceCombobox : public ui::controls::ComboBox
{
    Q_OBJECT

public:
    explicit PlaybackDeviceCombobox(core::facade::Audio* audio, QWidget* parent = nullptr);
    ~PlaybackDeviceCombobox() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// The program's playback volume: the speaker icon (off at 0) and a slider whose balloon says "Volume n%". It shows
// the stored volume and writes the user's. Without the facade it shows full volume and stores nothing.
class PlaybackVolumeSlider : public QWidget
{
    Q_OBJECT

public:
    explicit PlaybackVolumeSlider(core::facade::Audio* audio, QWidget* parent = nullptr);
    ~PlaybackVolumeSlider() override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// The whole percent a volume from 0 to 1 shows, cut towards zero (0.999 is 99 %); a float's own error (0.29 held as
// 0.28999999) does not cost a percent.
int volumePercent(float volume);

} // namespace ui::tools::audio
