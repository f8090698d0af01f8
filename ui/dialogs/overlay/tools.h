#pragma once

#include "libcore/data_storing/app_settings_object.h"

#include <QDialog>
#include <QPoint>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::dialogs::overlay {

class Header;
class Tabs;

// The floating tools window: the engine's live figures in its header, four large buttons (stream, record, snapshot,
// mute) and, under the stream button, one row per streaming destination. Frameless and always on top; dragged with
// the left button, and its top-left corner kept in the settings object "overlay" ("position").
//
// The application object makes it hidden at start-up and keeps it until the windows go; nothing in the program
// shows it. Its parts follow the engine while it is hidden. Interface thread only.
class Tools : public QDialog, private core::AppSettingsObject
{
    Q_OBJECT

public:
    // Null facades: a window that drives nothing.
    explicit Tools(core::facade::Facades* facades);
    ~Tools() override;

    void showTools();
    void hideTools();
    void toggleTools();

    Header* header() const;
    Tabs* tabs() const;
    // The stored place, or the default (the centre of the default screen) when none or another type is stored.
    QPoint storedPosition() const;

signals:
    // The header's settings button: the main window is to come forward with its settings.
    void settingsRequested();

public slots:
    // Brings the window back onto a screen when it lies on none.
    void checkDesktopResized();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::overlay
