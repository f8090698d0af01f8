#pragma once

#include <QObject>

#include <memory>

namespace ui {

namespace common::theme {
class ThemeManager;
}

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

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The one application object; null before it is made and after it is destroyed.
Application* app();

} // namespace ui
