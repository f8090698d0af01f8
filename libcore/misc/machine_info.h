#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// The machine the program runs on: the system's version, the hardware, and the displays. Everything is read
// from the system when asked; nothing here throws.
namespace core::misc {

// Whether the running kernel's release is at least major.minor.patch. On this platform the thresholds callers
// pass are kernel release numbers; false when the release cannot be read.
bool isOperatingSystemAtLeastVersion(int major, int minor, int patch);

// A readable name of the system: the distribution's PRETTY_NAME (e.g. "Debian GNU/Linux 12 (bookworm)"), else
// "Linux " and the kernel release, else "unknown".
QString osVersion();

class MachineInfo
{
public:
    // Reads the hardware record once; logs an error when the system has none to give.
    MachineInfo();
    // The same below another root folder than "/" (for a tree that stands in for /proc and /sys).
    explicit MachineInfo(std::string const& systemRoot);

    QString model() const { return m_model; }
    QString cpuBrand() const { return m_processor; }

private:
    void getHardwareInfo(std::string const& systemRoot);

    QString m_model;
    QString m_processor;
};

namespace machine_info {

// The name the kernel release of a Darwin system stands for ("23.1.0" gives "macOS 14 Sonoma"), else
// "Darwin <release>". Kept for reports that carry such releases.
QString darwinReleaseName(QString const& release);

// Whether a release text ("6.1.0-13-amd64") is at least major.minor.patch; false when it holds no number.
bool isReleaseAtLeast(std::string const& release, int major, int minor, int patch);

// The model and processor of a hardware record {"SPHardwareDataType":[{"machine_model":..,"cpu_type":..}]};
// what is missing or malformed gives empty texts.
void parseHardwareJson(QByteArray const& json, QString* model, QString* processor);

// osVersion() for a distribution record below root and a kernel release.
QString osVersionName(std::string const& root, std::string const& kernelRelease);

} // namespace machine_info

namespace monitor {

struct MonitorInfo
{
    QString name;
    bool primary = false;
    QRect geometry;
};

// One entry per active display that mirrors no other, in the display server's order.
std::vector<MonitorInfo> enumerate();

// The name of the display at index among displays of these names in order: the plain name, or, when displays
// before it carry the same name, "%1 (%2)" with its ordinal among them (the second gets 2).
QString uniqueName(QStringList const& names, int index);

} // namespace monitor

} // namespace core::misc
