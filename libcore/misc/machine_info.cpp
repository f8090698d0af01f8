#include "libcore/misc/machine_info.h"

#include "libcore/log/log_wrapper.h"
#include "platform/machine/system_info.h"
#include "platform/screen/display.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <iterator>
#include <tuple>

namespace core::misc {

namespace machine_info {

QString darwinReleaseName(QString const& release)
{
    static char const* const names[] = {
        "OS X 10.1 Puma",          // 5
        "OS X 10.2 Jaguar",        // 6
        "OS X 10.3 Panther",       // 7
        "OS X 10.4 Tiger",         // 8
        "OS X 10.5 Leopard",       // 9
        "OS X 10.6 Snow Leopard",  // 10
        "OS X 10.7 Lion",          // 11
        "OS X 10.8 Mountain Lion", // 12
        "OS X 10.9 Mavericks",     // 13
        "OS X 10.10 Yosemite",     // 14
        "OS X 10.11 El Capitan",   // 15
        "macOS 10.12 Sierra",      // 16
        "macOS 10.13 High Sierra", // 17
        "macOS 10.14 Mojave",      // 18
        "macOS 10.15 Catalina",    // 19
        "macOS 11 Big Sur",        // 20
        "macOS 12 Monterey",       // 21
        "macOS 13 Ventura",        // 22
        "macOS 14 Sonoma",         // 23
    };
    QString const major = release.section('.', 0, 0);
    // Only an exact number counts: "023" or "23a" are no table entry.
    for (int i = 0; i < int(std::size(names)); ++i) {
        if (major == QString::number(i + 5))
            return QString::fromLatin1(names[i]);
    }
    return QStringLiteral("Darwin %1").arg(release);
}

bool isReleaseAtLeast(std::string const& release, int major, int minor, int patch)
{
    int a = 0, b = 0, c = 0;
    if (!platform::machine::parseReleaseNumbers(release, &a, &b, &c))
        return false;
    return std::make_tuple(a, b, c) >= std::make_tuple(major, minor, patch);
}

void parseHardwareJson(QByteArray const& json, QString* model, QString* processor)
{
    *model = QString();
    *processor = QString();
    QJsonDocument const document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return;
    QJsonObject const record = document.object().value("SPHardwareDataType").toArray().at(0).toObject();
    *model = record.value("machine_model").toString();
    *processor = record.value("cpu_type").toString();
}

QString osVersionName(std::string const& root, std::string const& kernelRelease)
{
    QString const pretty = QString::fromStdString(platform::machine::osReleaseValue("PRETTY_NAME", root)).trimmed();
    if (!pretty.isEmpty())
        return pretty;
    if (!kernelRelease.empty())
        return QStringLiteral("Linux %1").arg(QString::fromStdString(kernelRelease));
    return QStringLiteral("unknown");
}

} // namespace machine_info

bool isOperatingSystemAtLeastVersion(int major, int minor, int patch)
{
    return machine_info::isReleaseAtLeast(platform::machine::kernelRelease(), major, minor, patch);
}

QString osVersion()
{
    return machine_info::osVersionName(std::string(), platform::machine::kernelRelease());
}

MachineInfo::MachineInfo() : MachineInfo(std::string()) {}

MachineInfo::MachineInfo(std::string const& systemRoot)
{
    getHardwareInfo(systemRoot);
}

void MachineInfo::getHardwareInfo(std::string const& systemRoot)
{
    std::string json;
    if (!platform::machine::hardwareReport(&json, systemRoot)) {
        P7::LogWrapper(P7::Error, vz::log::Channel::App, __LINE__, __FILE__, __func__).textStream()
            << "Failure to get system profiler result";
        return;
    }
    machine_info::parseHardwareJson(QByteArray::fromStdString(json), &m_model, &m_processor);
}

namespace monitor {

QString uniqueName(QStringList const& names, int index)
{
    if (index < 0 || index >= names.size())
        return QString();
    int ordinal = 1;
    for (int i = 0; i < index; ++i) {
        if (names[i] == names[index])
            ++ordinal;
    }
    return ordinal == 1 ? names[index] : QStringLiteral("%1 (%2)").arg(names[index]).arg(ordinal);
}

std::vector<MonitorInfo> enumerate()
{
    // The system lists at most this many active displays.
    constexpr std::size_t maxDisplays = 32;
    std::vector<platform::screen::Display> displays;
    for (platform::screen::Display const& display : platform::screen::activeDisplays(maxDisplays)) {
        if (display.mirrorOf == 0)
            displays.push_back(display);
    }
    std::uint32_t const main = platform::screen::mainDisplay();

    QStringList names;
    for (platform::screen::Display const& display : displays)
        names << QString::fromStdString(display.name);
    std::vector<MonitorInfo> result;
    result.reserve(displays.size());
    for (std::size_t i = 0; i < displays.size(); ++i) {
        platform::screen::Display const& display = displays[i];
        MonitorInfo info;
        info.name = uniqueName(names, int(i));
        info.primary = display.id == main;
        info.geometry = QRect(display.x, display.y, display.width, display.height);
        result.push_back(info);
    }
    return result;
}

} // namespace monitor

} // namespace core::misc
