#pragma once

#include "libcore/misc/language/language.h"
#include "libcore/video/render_type.h"

#include <QObject>
#include <QString>

#include <memory>

namespace core::settings {

class Api;

// Application-wide options. Most live in the application's native settings under "/core/settings/general/"; start
// at login lives in the desktop session's login items and the virtual camera's name in the preferences of the
// virtual video device, where the camera itself reads it. Used on the UI thread, except gpuBuffersCount(), which
// the video thread reads.
class General : public QObject
{
    Q_OBJECT

public:
    General();
    ~General() override;

    bool isAutoStartEnabled() const;
    void setAutoStartEnabled(bool enabled);

    core::misc::language::Type languageType() const;
    void setLanguage(core::misc::language::Type const& type);

    // Whether the user wants to hear of new versions ("version_notification", on by default).
    bool isNotificationAboutNewVersionEnabled() const;
    void enableNotificationAboutNewVersion(bool enabled);
    // The update checker's name for the same setter.
    void setNotificationAboutNewVersionEnabled(bool enabled);

    bool htmlNotificationsEnabled() const;
    void enableHtmlNotifications(bool enabled);

    bool isShowOverlayWhenHiddenEnabled() const;
    void setShowOverlayWhenHiddenEnabled(bool enabled);

    bool isRightToLeftTextEnabled() const;
    void setIsRightToLeftTextEnabled(bool enabled);

    // Read by the video engine when it is built, so a change takes effect at its next start. The stored code is
    // given back as it was stored, whether or not this machine can run that back-end.
    core::video::RenderType videoRenderType() const;
    void setVideoRenderType(core::video::RenderType type);

    QString videoRenderingDevice() const;
    void setVideoRenderingDevice(QString const& device);

    // Any thread.
    int gpuBuffersCount() const;
    // Writes and signals even when the count is the one already held.
    void setGpuBuffersCount(int buffers);

    bool isForceDriverOutputResolution() const;
    void setForceDriverOutputResolution(bool forceResolution);

    bool isAsynchronous() const;
    void setAsynchronous(bool isAsynchronous);

    // Where the usage report goes ("statistics_host"): scheme, host and port, such as "https://stats.example.com".
    // Empty, the default, posts no report.
    QString statisticsHost() const;
    void setStatisticsHost(QString const& host);

    // Where the update check asks for the latest version ("update_host"): scheme, host and port, such as
    // "https://updates.example.com". Empty, the default, makes no check: no request goes out.
    QString updateHost() const;
    void setUpdateHost(QString const& host);

    QString virtualWebcamName() const;
    // Not checked here (see isValidVirtualWebcamName). False, with the old name kept, when the virtual video
    // device's preferences could not be written.
    bool setVirtualWebcamName(QString const& name);

    // ASCII letters, digits and inner blanks only.
    static bool isValidVirtualWebcamName(QString const& name);

    // The remote-control API settings; valid as long as this group.
    Api* api();

signals:
    void autoStartEnabledChanged(bool isEnabled);
    void languageTypeChanged(core::misc::language::Type type);
    void notificationAboutNewVersionEnabledChanged();
    void htmlNotificationsEnabledChanged();
    void isRightToLeftTextEnabledChanged(bool enabled);
    void videoRenderTypeChanged(core::video::RenderType type);
    void videoRenderingDeviceChanged();
    void gpuBuffersCountChanged(int buffers);
    void forceDriverOutputResolutionChanged(bool forceResolution);
    void devicesAsynchronousChanged(bool isAsynchronous);
    void updateHostChanged();
    void virtualWebcamNameChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::settings
