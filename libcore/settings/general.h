#pragma once

#include "libcore/misc/language/language.h"
#include "libcore/settings/types/render_type.h"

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

    // The maker's web sites the program talks to or links to: scheme, host and port each, such as
    // "https://www.example.com". All are empty by default, so that nothing leaves the machine: the web API (under
    // the web site) is then not asked, and links to an empty site are empty. An environment variable named
    // "VZ_" and the key in capitals ("VZ_WEB_SITE") overrides the stored value, for test servers.
    enum class Site : int
    {
        WebSite = 0,     // "web_site": home, account and help pages; the web API lies under it
        HelpCentre,      // "help_centre_site": the knowledge base
        DownloadSite,    // "download_site": downloads, the effect catalogue and store, change lists
        UploadSite,      // "upload_site": creation of new effects
        CommunityForum,  // "community_forum_site"
        StaticFiles,     // "static_files_site": downloadable model archives
        InstallerServer, // "installer_site": the streaming-services page
    };
    QString site(Site which) const;
    void setSite(Site which, QString const& address);
    static QString siteKey(Site which);

    // The key and initialisation vector, as hexadecimal text ("autologin_key", 64 digits, and "autologin_iv", 32
    // digits), under which the maker's other programs encipher the auto-login files they share with this one.
    // Empty by default: such files are then not read. Not protected further: they only open files that anyone
    // with the same programs can open.
    QString autologinKey() const;
    void setAutologinKey(QString const& hex);
    QString autologinIv() const;
    void setAutologinIv(QString const& hex);

    QString virtualWebcamName() const;
    // Not checked here (see isValidVirtualWebcamName). False, with the old name kept, when the virtual video
    // device's preferences could not be written.
    bool setVirtualWebcamName(QString const& name);

    // The longest name the camera takes, in characters.
    static constexpr int maxVirtualWebcamNameLength = 30;
    // 1 to maxVirtualWebcamNameLength ASCII letters, digits and inner blanks only. A stored name it refuses reads
    // as the default name.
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
    void siteChanged(core::settings::General::Site which);
    void virtualWebcamNameChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::settings
