#pragma once

#include <QObject>

#include <memory>

namespace ui {

namespace common::theme {
class ThemeManager;
}
namespace platform {
class NotificationManager;
}
} // namespace ui

namespace core {
class Core;
}

namespace ui {

// The interface's one application object, through which every widget reaches the shared interface objects. It
// registers the application fonts from the resources before the first theme is read, then makes the theme
// manager and keeps it until it is destroyed. Further objects of the start-up join it as they are written.
class Application : public QObject
{
    Q_OBJECT

public:
    Application();
    ~Application() override;

    Application(Application const&) = delete;
    Application& operator=(Application const&) = delete;

    // The same object for the application's whole life.
    common::theme::ThemeManager* themeManager() const;

    // The engine root, once the start-up has made it and handed it over; null before and after.
    core::Core* core() const;
    void setCore(core::Core* root);

    // The desktop notifications of the whole program, made on first use (it reaches the session bus then) and kept
    // until the application object goes.
    platform::NotificationManager* notificationManager() const;

    // Quits the event loop at once, with no question asked.
    void exit();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The one application object; null before it is made and after it is destroyed.
Application* app();

} // namespace ui
