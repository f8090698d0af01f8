#pragma once

#include <QPointer>
#include <QWidget>

namespace ui::tools::common {
class IProgressSlider;
}

namespace ui::video::movie {

// The view of a movie layer's transport panel: what the presenter tells it of the player, and the user's clicks.
// Setters store a value; the update operations show what was stored.
class IControlPanel : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    virtual void setIsPlaylistMode(bool playlistMode) = 0;
    virtual void setIsPaused(bool paused) = 0;
    // Milliseconds.
    virtual void setActivatedSourceDuration(unsigned int duration) = 0;
    // A fraction of the duration, 0 to 1.
    virtual void setPlaybackPosition(float position) = 0;
    // 0 plays once, 1 repeats the playlist, 2 repeats the item.
    virtual void setLoopingMode(int mode) = 0;
    virtual void setIsMuted(bool muted) = 0;
    // 0 to 1.
    virtual void setVolume(float volume) = 0;
    virtual void setVolumeBarVisibility(bool visible) = 0;
    virtual void updatePosition() = 0;
    virtual void updatePrevNextButtonsState() = 0;
    virtual void updatePlayButtonState() = 0;
    virtual void updateTimeLabel() = 0;
    virtual void updateRepeatButtonState() = 0;
    virtual QPointer<ui::tools::common::IProgressSlider> getProgressSlider() = 0;
    virtual float getVolumeSliderValue() const = 0;
    virtual bool getIsMuted() const = 0;

signals:
    void prevButtonClicked();
    void playButtonClicked();
    void nextButtonClicked();
    void repeatButtonClicked();
    void volumeButtonClicked();
    void hoveredVolumeButton(bool isHovered);
    void mouseLeavedWidget();
    void volumeChanged();
};

} // namespace ui::video::movie
