#pragma once

#include <QMetaObject>
#include <QObject>

namespace ui::controls {
class FlatButton;
}

namespace ui::video {

// Gives a "Stream" button its two looks from the current theme and renews them on every theme change: state 0 (not
// streaming) in the accent colours, state 1 (live) in the theme's error colour, a border only while pressed, the
// title font at 12 DPI units in medium weight. The button is not owned and may go first; the applier then does
// nothing until it gets another. Interface thread only.
class StreamButtonStyleApplier : public QObject
{
    Q_OBJECT

public:
    // The button may be null.
    explicit StreamButtonStyleApplier(ui::controls::FlatButton* button = nullptr);
    ~StreamButtonStyleApplier() override;

    // Lets go of the previous button; a new one switches to the Custom style and takes the colours at once.
    void setButton(ui::controls::FlatButton* button);
    ui::controls::FlatButton* button() const;

public slots:
    void onThemeChanged();
    void onButtonDestroyed();

private:
    ui::controls::FlatButton* m_button = nullptr;
    QMetaObject::Connection m_destroyed;
};

} // namespace ui::video
