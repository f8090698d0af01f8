#pragma once

#include <QStringList>

namespace ui::video {

// What the lite bottom bar's presenter asks of its view. The presenter never deletes the view.
class ILiteBottomBar
{
public:
    // Builds the buttons, the layout and the theme link; the microphone button only when asked.
    virtual void initButtons(bool showMicrophoneButton) = 0;
    // Opens the microphone menu over the microphone button: every available device, a check on those in the mix;
    // the device named systemSoundName shows its translated name.
    virtual void showMicrophonesMenu(QStringList const& available, QStringList const& inMix,
                                     QString const& systemSoundName) = 0;
    // Whether any microphone is in the mix (the button's icon).
    virtual void setMicrophonesActive(bool active) = 0;

protected:
    ~ILiteBottomBar() = default;
};

} // namespace ui::video
