#pragma once

#include <QWidget>

#include <memory>

namespace ui::controls {

// The volume control of the live view: a mute button and a slider, optionally in a thin rounded border. The slider's
// 0 to 10000 is the volume 0.0 to 1.0, shown in per cent as its tool tip; the button shows muted, audible or full.
// A click on the button is only reported: the owner decides and calls setMuteMode().
class VolumeBar : public QWidget
{
    Q_OBJECT

public:
    explicit VolumeBar(QWidget* parent = nullptr);
    ~VolumeBar() override;

    float volume() const;
    void setVolume(float volume);
    void setVisibleBorder(bool visible);

public slots:
    // Muting keeps the present value to restore; unmuting a slider still at 0 brings it back.
    void setMuteMode(bool isMuted);

signals:
    void volumeChanged(float volume);
    void muteButtonClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    // Both tool tips follow a language change.
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
