#pragma once

#include "ui/services.h"

#include <QObject>

#include <memory>

class QWidget;

namespace core::facade {
class Facades;
}

namespace ui::dialogs::video_overlay {

class LiveWindow;
class Tabs;

// Overlay Mode: the compact way of working while the main window is closed. A narrow tab strip docked at the left
// or right edge of a screen (or floating anywhere) slides out when the pointer comes near and back in after a short
// while; from it the user records, cuts to a scene, mutes microphones, streams, draws on the desktop, opens a small
// always-on-top live window and goes back to the full window.
//
// The application object makes one at start-up and deletes it before the main window. Nothing is built until the
// first showTools(): the strip window, its tab strip and the live window come then and stay until this object goes.
// While the strip window shows, the engine keeps composing frames (the virtual camera goes on with the main window
// closed); hiding it hides the live window too.
//
// The strip's place ("position") and whether the question of the expand button has been asked are kept in the
// interface's settings object "video_overlay_tools" under "ui_root", the live window's own object as its child
// "live_window".
//
// UI thread only.
class Overlay : public QObject
{
public:
    // The facades and services are not owned and outlive this object; null facades give a strip that drives
    // nothing.
    Overlay(core::facade::Facades* core, ui::Services const& services);
    ~Overlay() override;

    Overlay(Overlay const&) = delete;
    Overlay& operator=(Overlay const&) = delete;

    // Builds the strip window on first use, shows it and slides the strip out.
    void showTools();
    // Hides the strip window (and the live window with it); nothing before the first showTools().
    void hideTools();
    // showTools() while the strip is hidden or not built yet, else hideTools().
    void toggleTools();
    // True while the strip window is hidden or not built.
    bool isHidden() const;

    // The strip window, the tab strip inside it and the live window, for the program's own tests and pictures;
    // null until the first showTools().
    QWidget* stripWindow() const;
    Tabs* tabs() const;
    LiveWindow* liveWindow() const;

    class Impl;

private:
    core::facade::Facades* const m_core;
    ui::Services const m_services;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::video_overlay
