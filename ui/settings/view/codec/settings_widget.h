#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class Encoder;
}

namespace ui::settings::view::codec {

// The bit-rate block of one output's encoder: the video bit rate, the audio bit-rate type, the audio bit rate and,
// where the host asks for it, the sound quality of variable-bit-rate audio (shown instead of the audio bit rate
// while VBR is chosen). It has no frame, title or buttons; the host lays it out.
//
// With applyImmediately every valid edit is stored at once and the block follows changes made elsewhere; without
// it the block shows the values it was built with and stores them all in applyAllSettings(). A video bit rate
// outside the encoder's bounds (an empty field too) shows the field's error look and is never stored.
class SettingsWidget : public QWidget
{
    Q_OBJECT

public:
    // groupSpacing is the vertical gap between one label-and-control group and the next, in pixels.
    SettingsWidget(core::facade::Encoder* encoder, bool applyImmediately, bool withSoundQuality, int groupSpacing);
    ~SettingsWidget() override;

    // False, with nothing stored (the audio values neither), while the video bit rate is out of bounds.
    bool applyAllSettings();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view::codec
