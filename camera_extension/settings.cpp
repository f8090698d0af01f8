#include "camera_extension/settings.h"

#include "camera_extension/log.h"

#include <QDir>
#include <QSettings>

namespace camera_extension {

namespace {

QString const kForcedWidthKey = QStringLiteral("ForcedWidth");
QString const kForcedHeightKey = QStringLiteral("ForcedHeight");
QString const kFrameRateKey = QStringLiteral("FrameRate");
QString const kCameraNameKey = QStringLiteral("CameraName");

} // namespace

bool isValidCameraName(std::string const& name)
{
    if (name.empty() || name.size() > std::size_t(kMaxCameraNameLength) || name.front() == ' ' || name.back() == ' ')
        return false;
    for (char const c : name) {
        bool const allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
        if (!allowed)
            return false;
    }
    return true;
}

QString bundleIdentifier()
{
    QByteArray const overridden = qgetenv("VZ_CAMERA_EXTENSION_ID");
    if (!overridden.isEmpty())
        return QString::fromUtf8(overridden);
    return QStringLiteral(VZ_CAMERA_EXTENSION_BUNDLE_ID);
}

QString Settings::filePath()
{
    QString folder = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.config");
    QString const id = bundleIdentifier();
    return folder + QLatin1Char('/') + id + QLatin1Char('/') + id + QStringLiteral(".ini");
}

Resolution Settings::loadForcedResolutionWithDefault(Resolution const& defaultResolution) const
{
    QSettings settings(filePath(), QSettings::IniFormat);
    Resolution resolution = defaultResolution;
    bool ok = false;
    int const width = settings.value(kForcedWidthKey).toInt(&ok);
    if (ok)
        resolution.width = width;
    int const height = settings.value(kForcedHeightKey).toInt(&ok);
    if (ok)
        resolution.height = height;
    logDebug("force resoluton loaded %dx%d", resolution.width, resolution.height);
    return resolution;
}

Resolution Settings::loadForcedResolution() const
{
    return loadForcedResolutionWithDefault(Resolution{});
}

void Settings::saveForcedResolution(Resolution const& resolution) const
{
    QSettings settings(filePath(), QSettings::IniFormat);
    settings.setValue(kForcedWidthKey, qint32(resolution.width));
    settings.setValue(kForcedHeightKey, qint32(resolution.height));
    settings.sync();
    bool const synchronized = settings.status() == QSettings::NoError;
    logDebug("force resoluton saved %dx%d, %d", resolution.width, resolution.height, int(synchronized));
}

int Settings::loadFrameRate(int defaultRate) const
{
    QSettings settings(filePath(), QSettings::IniFormat);
    bool ok = false;
    int const rate = settings.value(kFrameRateKey).toInt(&ok);
    if (!ok)
        return defaultRate;
    if (rate < kMinFrameRate || rate > kMaxFrameRate) {
        logError("Frame rate %d refused", rate);
        return defaultRate;
    }
    return rate;
}

void Settings::saveFrameRate(int rate) const
{
    QSettings settings(filePath(), QSettings::IniFormat);
    settings.setValue(kFrameRateKey, qint32(rate));
    settings.sync();
    logDebug("frame rate saved %d, %d", rate, int(settings.status() == QSettings::NoError));
}

std::string Settings::loadCameraName() const
{
    QSettings settings(filePath(), QSettings::IniFormat);
    QVariant const stored = settings.value(kCameraNameKey);
    if (!stored.isValid())
        return kDefaultCameraName;
    // Only text can be a name; a list or other value a hand edit made is not turned into one.
    std::string const name = stored.type() == QVariant::String ? stored.toString().toStdString() : std::string();
    if (!isValidCameraName(name)) {
        logError("The kept camera name is not valid: the default is used");
        return kDefaultCameraName;
    }
    return name;
}

void Settings::saveCameraName(std::string const& name) const
{
    QSettings settings(filePath(), QSettings::IniFormat);
    settings.setValue(kCameraNameKey, QString::fromStdString(name));
    settings.sync();
    logDebug("camera name saved, %d", int(settings.status() == QSettings::NoError));
}

} // namespace camera_extension
