#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QSize>
#include <QString>

#include <memory>

namespace core {
class Core;
}

namespace core::facade {

enum class AccountStatus
{
    SignedIn,
    SignedOut,
    SigningIn,
};

// What one ask of the update service learned: a failure is not "up to date".
struct VersionCheck
{
    enum class Result
    {
        Newer,    // version holds the published, newer version
        UpToDate, // the published version is the running one or older
        Failed,   // no host, no answer or no usable answer
    };
    Result result = Result::Failed;
    QString version;
};

// The interface's way to the account and the web service: its commands and push messages.
//
// Interface thread only; what the engine reports on the interface thread reaches the signals at once, what it
// reports from its own threads comes queued.
class Service : public QObject
{
    Q_OBJECT

public:
    explicit Service(core::Core& root, QObject* parent = nullptr);
    ~Service() override;

    // The web API client's sign-in; SignedOut while there is no client.
    AccountStatus accountStatus() const;

    // Asks the update service (at the general settings' update host) for the latest version off the interface
    // thread; versionChecked tells the outcome under the ticket answered here, unless the check is cancelled or the
    // facade goes first.
    int checkForNewVersion();
    // Drops the check's outcome and tells the request to stop soon; an unknown ticket is ignored.
    void cancelVersionCheck(int ticket);

signals:
    void accountStatusChanged(core::facade::AccountStatus status);
    // A page the push service asks to show: its address, the script data it goes with and the size it asks for
    // (zero when it asks none).
    void htmlNotification(QString const& url, QByteArray const& data, QSize const& requested);
    // The daily check found a newer version.
    void newVersionAvailable(QString const& version);
    void versionChecked(int ticket, core::facade::VersionCheck const& outcome);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::facade

Q_DECLARE_METATYPE(core::facade::AccountStatus)
Q_DECLARE_METATYPE(core::facade::VersionCheck)
