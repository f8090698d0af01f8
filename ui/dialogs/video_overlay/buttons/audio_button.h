#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::dialogs::video_overlay::buttons {

// The audio-inputs button of the Overlay Mode strip: a microphone icon, crossed out while every microphone of the
// mix is muted or there is none, with a thin level meter near its left edge that shows the loudest microphone (muted
// ones included) 30 times a second while any microphone is unmuted. Highlighted (while the strip's microphone list
// is open) its state ids are the odd ones: 1 for the microphone, 3 for the crossed one. The meter's colour glides
// to the theme's accent, or to the accent's text colour while highlighted.
//
// A click only emits clicked(). Without facades it shows the crossed microphone and no level. Interface thread only;
// the facades outlive it.
class AudioButton : public QWidget
{
    Q_OBJECT

public:
    AudioButton(core::facade::Facades* core, QWidget* parent = nullptr);
    ~AudioButton() override;

    // Nothing changes when the flag is the one it has; the level timer is not touched.
    void setHighlighting(bool highlighting);
    bool isHighlighting() const;

    // For the strip's tests and pictures: the inner icon button's state id (0 microphone, 1 highlighted microphone,
    // 2 crossed, 3 highlighted crossed), whether the meter's timer runs, and the level the meter shows.
    int stateId() const;
    bool isMeterRunning() const;
    double level() const;

signals:
    void clicked();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::video_overlay::buttons
