#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QPushButton;
class QSlider;

namespace core::facade {
class FilePreview;
}

namespace ui::dialogs {

// The transport of a movie in the file preview: play/pause, the progress bar, and repeat in place of play/pause
// once the movie has played to its end (it then waits paused at its start).
//
// UI thread only.
class SharingMoviePanel : public QWidget
{
public:
    explicit SharingMoviePanel(QWidget* parent = nullptr);
    ~SharingMoviePanel() override;

    // The preview whose shown movie the panel drives; null for none (the controls rest disabled).
    void setMovie(core::facade::FilePreview* movie);

    QPushButton* playOrPauseButton() const { return m_playOrPause; }
    QPushButton* repeatButton() const { return m_repeat; }
    QSlider* progressSlider() const { return m_slider; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void onTick();
    void onPlayOrPause();
    void onRepeat();
    void onSliderReleased();

    QTimer m_timer;
    QPushButton* m_playOrPause;
    QPushButton* m_repeat;
    QSlider* m_slider;
    QPointer<core::facade::FilePreview> m_movie;
};

} // namespace ui::dialogs
