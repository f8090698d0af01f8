#pragma once

#include "ui/shortcuts/app_shortcut.h"

#include <QWidget>

#include <memory>

namespace ui::settings::view::hotkeys {

// The warning icon a key-sequence field shows beside itself while its shortcut is in an error state; hovering it
// shows the error's text in a balloon. Its owner shows and hides it and puts it into a layout.
class HotkeyWarning : public QWidget
{
    Q_OBJECT

public:
    HotkeyWarning();
    ~HotkeyWarning() override;

    // The balloon's text follows the error; no text for NoError and for values that name no error.
    void setError(shortcuts::AppShortcutError error);
    // The balloon's text now, as the user would read it.
    QString tooltipText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The mouse entered or left the icon.
    void hoverChanged();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view::hotkeys
