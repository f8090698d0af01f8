#include "libcore/settings/general.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/login_items.h"
#include "libcore/misc/simple_ciphers.h"
#include "libcore/settings/detail/value_change.h"
#include "libcore/settings/general_device_preferences.h"
#include "libcore/settings/remote_control.h"

#include <QRegularExpression>
#include <QTextStream>

#include <atomic>
#include <exception>

namespace core::settings {

namespace {

QString const kGeneralPrefix = QStringLiteral("/core/settings/general/");

QString const kLanguage = QStringLiteral("language");
QString const kVersionNotification = QStringLiteral("version_notification");
QString const kHtmlNotifications = QStringLiteral("html_notifications_enabled");
QString const kShowOverlayWhenHidden = QStringLiteral("show_overlay_when_hidden");
QString const kRightToLeftText = QStringLiteral("is_right_to_left_text");
QString const kVideoRenderType = QStringLiteral("video_render_type");
QString const kRenderingDevice = QStringLiteral("rendering_device");
QString const kGpuBuffersCount = QStringLiteral("gpu_buffers_count");
QString const kForceDriverOutputResolution = QStringLiteral("force_driver_output_resolution2");
QString const kAsynchronous = QStringLiteral("asynchronous");
QString const kStatisticsHost = QStringLiteral("statistics_host");
QString const kUpdateHost = QStringLiteral("update_host");
QString const kAutologinKey = QStringLiteral("autologin_key");
QString const kAutologinIv = QStringLiteral("autologin_iv");
constexpr int kSiteCount = int(General::Site::InstallerServer) + 1;

QString const kCameraNameKey = QStringLiteral("CameraName");
QString const kDefaultVirtualWebcamName = QStringLiteral("Vezmora Virtual Webcam");

QVariant read(QString const& key, QVariant const& defaultValue)
{
    return detail::readNativeValue(kGeneralPrefix, key, defaultValue);
}

bool write(QString const& key, QVariant const& value)
{
    return detail::writeNativeValue(kGeneralPrefix, key, value);
}

// Empty when the preference is missing, is no data value, does not decipher or is no name the camera takes (a
// damaged or hand-made file): the caller keeps its default then.
QString readVirtualWebcamName()
{
    QVariant const stored = detail::PreferencesDomain(detail::virtualVideoDeviceDomain()).value(kCameraNameKey);
    if (stored.type() != QVariant::ByteArray)
        return {};
    QByteArray const data = stored.toByteArray();
    QByteArray plain;
    try {
        plain = core::misc::blowfishDecrypt(data.constData(), data.size());
    } catch (std::exception const& error) {
        P7::LogWrapper(P7::Warning, vz::log::Channel::Settings, __LINE__, __FILE__, __func__).textStream()
            << "The virtual camera's name could not be read: " << error.what();
        return {};
    }
    int const end = plain.indexOf('\0');
    if (end >= 0)
        plain.truncate(end);
    QString const name = QString::fromUtf8(plain);
    if (!name.isEmpty() && !General::isValidVirtualWebcamName(name)) {
        P7::LogWrapper(P7::Warning, vz::log::Channel::Settings, __LINE__, __FILE__, __func__).textStream()
            << "The virtual camera's stored name is not a valid name (" << plain.size() << " bytes)";
        return {};
    }
    return name;
}

} // namespace

// The cache of the group's values, with the API settings it owns. Every value is read once, at construction;
// afterwards only the setters change the cache, each after its value has been stored.
struct General::Impl : public QObject
{
    explicit Impl(General* owner);

    General* const q;

    bool autoStart = false;
    bool notificationAboutNewVersion = true;
    bool htmlNotifications = true;
    bool showOverlayWhenHidden = false;
    bool rightToLeftText = false;
    std::atomic<int> gpuBuffersCount{0};
    core::misc::language::Type language = core::misc::language::English;
    core::video::RenderType videoRenderType = core::video::RenderType::Automatic;
    QString renderingDevice;
    Api api;
    // Frames reach the virtual camera through a worker of their own unless the user turns it off.
    bool asynchronous = true;
    QString statisticsHost;
    QString updateHost;
    QString sites[kSiteCount];
    QString autologinKey;
    QString autologinIv;
    QString virtualWebcamName;
    bool forceDriverOutputResolution = false;
};

General::Impl::Impl(General* owner) : q(owner)
{
    using core::misc::language::intToType;

    autoStart = core::misc::isVezmoraLaunchAtStartup();
    language = intToType(read(kLanguage, -1).toInt());
    notificationAboutNewVersion = read(kVersionNotification, true).toBool();
    htmlNotifications = read(kHtmlNotifications, true).toBool();
    showOverlayWhenHidden = read(kShowOverlayWhenHidden, false).toBool();
    rightToLeftText = read(kRightToLeftText, false).toBool();

    // Every stored code is read back as it is, OpenGL too: the video engine decides what an unusable one means.
    videoRenderType = static_cast<core::video::RenderType>(read(kVideoRenderType, 0).toInt());

    renderingDevice = read(kRenderingDevice, QString()).toString();
    gpuBuffersCount.store(read(kGpuBuffersCount, 0).toInt());
    forceDriverOutputResolution = read(kForceDriverOutputResolution, true).toBool();
    asynchronous = read(kAsynchronous, true).toBool();
    statisticsHost = read(kStatisticsHost, QString()).toString();
    updateHost = read(kUpdateHost, QString()).toString();
    for (int i = 0; i < kSiteCount; ++i)
        sites[i] = read(siteKey(Site(i)), QString()).toString();
    autologinKey = read(kAutologinKey, QString()).toString();
    autologinIv = read(kAutologinIv, QString()).toString();

    virtualWebcamName = kDefaultVirtualWebcamName;
    QString const storedName = readVirtualWebcamName();
    if (!storedName.isEmpty())
        virtualWebcamName = storedName;
}

General::General() : d(std::make_unique<Impl>(this))
{
    // Lets receivers on other threads take the render type through queued connections.
    static int const registered = qRegisterMetaType<core::video::RenderType>("core::video::RenderType");
    Q_UNUSED(registered);
}

General::~General() = default;

bool General::isAutoStartEnabled() const
{
    return d->autoStart;
}

void General::setAutoStartEnabled(bool enabled)
{
    // The login items log their own failures; a refused change leaves the old state in effect.
    auto const changeLoginItem = [enabled] {
        return enabled ? core::misc::addVezmoraToStartup() : core::misc::removeVezmoraFromStartup();
    };
    if (detail::changeValue(d->autoStart, enabled, changeLoginItem))
        emit autoStartEnabledChanged(enabled);
}

core::misc::language::Type General::languageType() const
{
    return d->language;
}

void General::setLanguage(core::misc::language::Type const& type)
{
    using namespace core::misc::language;
    // A number outside the table would read as English at the next start; the run sees the same from now on.
    Type const normalised = intToType(typeToInt(type));
    if (detail::changeNativeValue(kGeneralPrefix, kLanguage, d->language, normalised, typeToInt(normalised)))
        emit languageTypeChanged(normalised);
}

bool General::isNotificationAboutNewVersionEnabled() const
{
    return d->notificationAboutNewVersion;
}

void General::enableNotificationAboutNewVersion(bool enabled)
{
    if (detail::changeNativeValue(kGeneralPrefix, kVersionNotification, d->notificationAboutNewVersion, enabled))
        emit notificationAboutNewVersionEnabledChanged();
}

void General::setNotificationAboutNewVersionEnabled(bool enabled)
{
    enableNotificationAboutNewVersion(enabled);
}

bool General::htmlNotificationsEnabled() const
{
    return d->htmlNotifications;
}

void General::enableHtmlNotifications(bool enabled)
{
    if (detail::changeNativeValue(kGeneralPrefix, kHtmlNotifications, d->htmlNotifications, enabled))
        emit htmlNotificationsEnabledChanged();
}

bool General::isShowOverlayWhenHiddenEnabled() const
{
    return d->showOverlayWhenHidden;
}

void General::setShowOverlayWhenHiddenEnabled(bool enabled)
{
    // The main window asks for this value when it hides; nobody listens for changes.
    detail::changeNativeValue(kGeneralPrefix, kShowOverlayWhenHidden, d->showOverlayWhenHidden, enabled);
}

bool General::isRightToLeftTextEnabled() const
{
    return d->rightToLeftText;
}

void General::setIsRightToLeftTextEnabled(bool enabled)
{
    if (detail::changeNativeValue(kGeneralPrefix, kRightToLeftText, d->rightToLeftText, enabled))
        emit isRightToLeftTextEnabledChanged(enabled);
}

core::video::RenderType General::videoRenderType() const
{
    return d->videoRenderType;
}

void General::setVideoRenderType(core::video::RenderType type)
{
    // OpenGL is kept for the rest of this run; only the next start reads it as automatic.
    if (detail::changeNativeValue(kGeneralPrefix, kVideoRenderType, d->videoRenderType, type, static_cast<int>(type)))
        emit videoRenderTypeChanged(type);
}

QString General::videoRenderingDevice() const
{
    return d->renderingDevice;
}

void General::setVideoRenderingDevice(QString const& device)
{
    if (detail::changeNativeValue(kGeneralPrefix, kRenderingDevice, d->renderingDevice, device))
        emit videoRenderingDeviceChanged();
}

int General::gpuBuffersCount() const
{
    return d->gpuBuffersCount.load();
}

void General::setGpuBuffersCount(int buffers)
{
    if (!write(kGpuBuffersCount, buffers))
        return;
    d->gpuBuffersCount.exchange(buffers);
    emit gpuBuffersCountChanged(buffers);
}

bool General::isForceDriverOutputResolution() const
{
    return d->forceDriverOutputResolution;
}

void General::setForceDriverOutputResolution(bool forceResolution)
{
    if (detail::changeNativeValue(kGeneralPrefix, kForceDriverOutputResolution, d->forceDriverOutputResolution,
                                  forceResolution))
        emit forceDriverOutputResolutionChanged(forceResolution);
}

bool General::isAsynchronous() const
{
    return d->asynchronous;
}

void General::setAsynchronous(bool isAsynchronous)
{
    if (detail::changeNativeValue(kGeneralPrefix, kAsynchronous, d->asynchronous, isAsynchronous))
        emit devicesAsynchronousChanged(isAsynchronous);
}

QString General::statisticsHost() const
{
    return d->statisticsHost;
}

void General::setStatisticsHost(QString const& host)
{
    detail::changeNativeValue(kGeneralPrefix, kStatisticsHost, d->statisticsHost, host);
}

QString General::updateHost() const
{
    return d->updateHost;
}

void General::setUpdateHost(QString const& host)
{
    if (detail::changeNativeValue(kGeneralPrefix, kUpdateHost, d->updateHost, host))
        emit updateHostChanged();
}

QString General::siteKey(Site which)
{
    switch (which) {
    case Site::WebSite:
        return QStringLiteral("web_site");
    case Site::HelpCentre:
        return QStringLiteral("help_centre_site");
    case Site::DownloadSite:
        return QStringLiteral("download_site");
    case Site::UploadSite:
        return QStringLiteral("upload_site");
    case Site::CommunityForum:
        return QStringLiteral("community_forum_site");
    case Site::StaticFiles:
        return QStringLiteral("static_files_site");
    case Site::InstallerServer:
        return QStringLiteral("installer_site");
    }
    return QString();
}

QString General::site(Site which) const
{
    int const index = int(which);
    if (index < 0 || index >= kSiteCount)
        return QString();
    QByteArray const variable = "VZ_" + siteKey(which).toUpper().toLatin1();
    if (qEnvironmentVariableIsSet(variable.constData()))
        return qEnvironmentVariable(variable.constData());
    return d->sites[index];
}

void General::setSite(Site which, QString const& address)
{
    int const index = int(which);
    if (index < 0 || index >= kSiteCount)
        return;
    if (detail::changeNativeValue(kGeneralPrefix, siteKey(which), d->sites[index], address))
        emit siteChanged(which);
}

QString General::autologinKey() const
{
    return d->autologinKey;
}

void General::setAutologinKey(QString const& hex)
{
    detail::changeNativeValue(kGeneralPrefix, kAutologinKey, d->autologinKey, hex);
}

QString General::autologinIv() const
{
    return d->autologinIv;
}

void General::setAutologinIv(QString const& hex)
{
    detail::changeNativeValue(kGeneralPrefix, kAutologinIv, d->autologinIv, hex);
}

QString General::virtualWebcamName() const
{
    return d->virtualWebcamName;
}

bool General::setVirtualWebcamName(QString const& name)
{
    // Written even when unchanged: the camera reads the file, which may have been changed or lost meanwhile.
    QByteArray const text = name.toUtf8();
    detail::PreferencesDomain preferences(detail::virtualVideoDeviceDomain());
    preferences.setData(kCameraNameKey, core::misc::blowfishEncrypt(text.constData(), text.size()));
    if (!preferences.synchronize()) {
        P7::LogWrapper(P7::Error, vz::log::Channel::Settings, __LINE__, __FILE__, __func__).textStream()
            << "The virtual camera's name could not be written to \"" << preferences.filePath() << "\"";
        return false;
    }
    d->virtualWebcamName = name;
    emit virtualWebcamNameChanged();
    return true;
}

bool General::isValidVirtualWebcamName(QString const& name)
{
    static QRegularExpression const allowed(QStringLiteral("^[A-Za-z0-9 ]+$"));
    return name.size() <= maxVirtualWebcamNameLength && name == name.trimmed() && allowed.match(name).hasMatch();
}

Api* General::api()
{
    return &d->api;
}

} // namespace core::settings

#include "moc_general.cpp"
