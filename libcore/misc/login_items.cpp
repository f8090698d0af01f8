#include "libcore/misc/login_items.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/log/log_wrapper.h"
#include "platform/machine/login_items.h"
#include "platform/machine/processes.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTextStream>

#include <string>

namespace {

char const kEntryStem[] = "vezmora";

// The file the session starts: this executable. The settings read the login items before the application object
// exists, so without one the path comes from the system.
std::string applicationPath()
{
    if (!QCoreApplication::instance())
        return platform::machine::executablePath(platform::machine::currentProcessId(), std::string());
    return QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
}

} // namespace

bool isAppLaunchAtStartup()
{
    std::string const program = applicationPath();
    return !program.empty() && !platform::machine::loginItemsOf(platform::machine::autostartFolder(), program).empty();
}

bool addAppAsLoginItem()
{
    std::string const program = applicationPath();
    std::string const folder = platform::machine::autostartFolder();
    std::string const name = QString::fromStdWString(core::feature::manager()->appNameSystem()).toStdString();
    if (program.empty() || platform::machine::addLoginItem(folder, kEntryStem, name, program).empty()) {
        P7::LogWrapper(P7::Error, vz::log::Channel::App, __LINE__, __FILE__, __func__).textStream()
            << "Could not add a login item to \"" << QString::fromStdString(folder) << "\"";
        return false;
    }
    return true;
}

bool deleteAppFromLoginItem()
{
    std::string const program = applicationPath();
    if (program.empty()) {
        return true;
    }
    std::string const folder = platform::machine::autostartFolder();
    if (!platform::machine::removeLoginItems(folder, program)) {
        P7::LogWrapper(P7::Error, vz::log::Channel::App, __LINE__, __FILE__, __func__).textStream()
            << "Could not remove every login item from \"" << QString::fromStdString(folder) << "\"";
        return false;
    }
    return true;
}

namespace core::misc {

bool isVezmoraLaunchAtStartup()
{
    return isAppLaunchAtStartup();
}

bool addVezmoraToStartup()
{
    return addAppAsLoginItem();
}

bool removeVezmoraFromStartup()
{
    return deleteAppFromLoginItem();
}

} // namespace core::misc
