#pragma once

#include "ui/video/movie/i_control_panel.h"

#include <QString>

#include <memory>

namespace ui::common::theme {
class Theme;
}

namespace ui::video::movie {

// A playing time as the panel writes it: minutes and seconds ("31:02") below an hour, else hours, minutes and
// seconds ("1:02:05"); the hours keep counting past a day.
QString movieTimeText(qint64 milliseconds);

// The rounded transport panel near the bottom of a movie layer: a seek bar over a row of previous, play or pause,
// next, the volume button with its slide-out slider, the time as current over total, and the repeat button. It
// hides controls as its layer gets narrower, in a fixed order, and drops the seek bar on a low layer.
class ControlPanel : public IControlPanel
{
    Q_OBJECT

public:
    ControlPanel(std::shared_ptr<ui::common::theme::Theme> theme, QWidget* parent);
    ~ControlPanel() override;

    void setIsPlaylistMode(bool playlistMode) override;
    void setIsPaused(bool paused) override;
    void setActivatedSourceDuration(unsigned int duration) override;
    void setPlaybackPosition(float position) override;
    void setLoopingMode(int mode) override;
    void setIsMuted(bool muted) override;
    void setVolume(float volume) override;
    void setVolumeBarVisibility(bool visible) override;
    void updatePosition() override;
    void updatePrevNextButtonsState() override;
    void updatePlayButtonState() override;
    void updateTimeLabel() override;
    void updateRepeatButtonState() override;
    QPointer<ui::tools::common::IProgressSlider> getProgressSlider() override;
    float getVolumeSliderValue() const override;
    bool getIsMuted() const override;

    // What the time label reads, and the repeat button's tool tip.
    QString timeText() const;
    QString repeatToolTip() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::video::movie
