#include "ui/platform/misc/log_environment_info.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/identity.h"
#include "libcore/misc/machine_info.h"
#include "libcore/misc/version.h"

#include <QSysInfo>
#include <QTextStream>

namespace platform {

namespace {

// Support staff search the logs by this position, so it is the same in every build whatever the build folder.
constexpr char const* kSourceFile = "ui/platform/misc/log_environment_info";
constexpr char const* kFunction = "logEnvironmentInfo";

void logLine(unsigned short line, QString const& text, QString const& value)
{
    P7::LogWrapper(P7::Info, vz::log::Channel::Platform, line, kSourceFile, kFunction).textStream() << text << value;
}

} // namespace

void logEnvironmentInfo()
{
    core::misc::MachineInfo const machine;
    logLine(__LINE__, QStringLiteral("Bundle version: "), core::misc::applicationVersion());
    logLine(__LINE__, QStringLiteral("OS: "), QSysInfo::productVersion());
    logLine(__LINE__, QStringLiteral("Model: "), machine.model());
    logLine(__LINE__, QStringLiteral("CPU Brand: "), machine.cpuBrand());
    logLine(__LINE__, QStringLiteral("Support ID: "), core::misc::userId());
    // The identifier the web service client sends: a keyed hash of the system's machine id, never the id itself,
    // which other programs use to recognise this computer.
    logLine(__LINE__, QStringLiteral("Machine ID:"), core::misc::machineId());
}

} // namespace platform
