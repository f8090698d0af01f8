#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace core::facade {
class Audio;
}

namespace ui::controls {
class IconedButton;
class PlainText;
class Slider;
} // namespace ui::controls

namespace ui::controls::ballooned::microphones {

// One microphone of the mix in the microphones balloon: a mute toggle, the microphone's name, and, while the
// pointer is over the row, its volume slider and a remove button. The row follows the microphone's mute and volume
// however they change; removing is left to the list, which asks the mix.
//
// UI thread only. A null facade gives a row that shows the ID and drives nothing.
class Item : public QWidget
{
    Q_OBJECT

public:
    Item(core::facade::Audio* audio, QString const& microphoneId);
    ~Item() override;

    static int itemHeight();

    QString microphoneId() const;
    IconedButton* muteButton() const;
    PlainText* nameLabel() const;
    Slider* volumeSlider() const;
    IconedButton* removeButton() const;

signals:
    void removalRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls::ballooned::microphones
