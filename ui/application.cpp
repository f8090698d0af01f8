#include "ui/application.h"

#include "libcore/log/log_wrapper.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/platform/notifications/notification_manager.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QString>

namespace ui {

namespace {

Application* instance = nullptr;

// The Roboto faces the theme fonts name by style.
char const* const applicationFonts[] = {
    ":/fonts/Roboto/Roboto-Thin.ttf",   ":/fonts/Roboto/Roboto-Light.ttf",  ":/fonts/Roboto/Roboto-Regular.ttf",
    ":/fonts/Roboto/Roboto-Medium.ttf", ":/fonts/Roboto/Roboto-Italic.ttf",
};

void registerApplicationFonts()
{
    for (char const* path : applicationFonts) {
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(path)) < 0)
            VZ_LOG(P7::Error, QString()) << "font '" << path << "' cannot be registered";
    }
}

} // namespace

struct Application::Impl
{
    std::unique_ptr<common::theme::ThemeManager> themeManager;
    core::Core* core = nullptr;
    mutable std::unique_ptr<platform::NotificationManager> notificationManager;
};

Application::Application() : d(std::make_unique<Impl>())
{
    instance = this;
    registerApplicationFonts();
    d->themeManager = std::make_unique<common::theme::ThemeManager>();
}

Application::~Application()
{
    d.reset();
    if (instance == this)
        instance = nullptr;
}

common::theme::ThemeManager* Application::themeManager() const
{
    return d->themeManager.get();
}

core::Core* Application::core() const
{
    return d->core;
}

void Application::setCore(core::Core* root)
{
    d->core = root;
}

platform::NotificationManager* Application::notificationManager() const
{
    if (!d->notificationManager)
        d->notificationManager = std::make_unique<platform::NotificationManager>();
    return d->notificationManager.get();
}

void Application::exit()
{
    QCoreApplication::quit();
}

Application* app()
{
    return instance;
}

} // namespace ui
