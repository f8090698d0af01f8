#pragma once

#include <QPoint>
#include <QWidget>

#include <memory>

namespace core::facade {
class Audio;
}

namespace ui::tools::audio {

// The small window of the program's audio settings beside the audio panel: the playback device and volume, the
// microphones' noise suppression (0 down to -50 dB) and, in a folding section, which sounds are played back to the
// user. Every control writes the stored setting at once and follows its changes, so the window always shows what
// is stored. It closes on a click outside it and can be dragged by its ground. Without the facade it shows the
// defaults and stores nothing.
class AudioSettingsPopup : public QWidget
{
    Q_OBJECT

public:
    explicit AudioSettingsPopup(core::facade::Audio* audio, QWidget* parent = nullptr);
    ~AudioSettingsPopup() override;

signals:
    void shown();
    void hidden();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::audio
