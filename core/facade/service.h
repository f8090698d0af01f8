#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVector>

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

// The online account's services as the settings pages use them.
enum class SocialNetwork
{
    Facebook = 1,
    Twitter = 2,
    Google = 3,
};

// How the session held was opened; Other also stands for none.
enum class AccountLogin
{
    Other,
    Password,
    Facebook,
    Twitter,
    Google,
};

// How an account request ended: ExpiredToken is the service refusing the token a request carried, Refused every
// other refusal or unusable answer.
enum class AccountError
{
    None,
    NoAnswer,
    ExpiredToken,
    Refused,
};

// One device registered to the account.
struct AccountDevice
{
    enum class Kind
    {
        Unknown,
        Android,
        Ios,
        Windows,
        Mac,
    };
    QString name;
    QString id;
    Kind kind = Kind::Unknown;
    // Phone-app devices: the protocol version the phone app reported ("api_version"); 0 when it reported none.
    int apiVersion = 0;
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

    // The session's login kind, the name of the last password login and whether a social service's token from an
    // earlier browser sign-in is held.
    AccountLogin accountLogin() const;
    QString lastLoginName() const;
    bool hasSocialToken(SocialNetwork network) const;
    // Whether the auto-login files hold an account (the session is then managed by the program, not the user).
    bool hasAutoLoginAccount() const;

    // Account requests. Each answers false when the web client refuses it now (nothing is sent, no signal follows);
    // otherwise its signal below tells the outcome once. The password goes into the request only.
    bool signIn(QString const& name, QString const& password);
    bool signInWithSocialToken(SocialNetwork network);
    bool requestSocialSignIn(SocialNetwork network);
    bool requestDevices();
    bool requestProfileUrl();
    bool signOut();
    // Asks the push service's socket to connect now unless it is connected.
    void connectPushService();

    // Sign-up and the prompt at start-up.
    // Whether the program has a web site to reach the account service at (it is empty by default): without one
    // nothing asks the user to sign in or up.
    bool hasWebSite() const;
    // Creates an account from the form's fields as typed; signUpFinished tells the outcome once. It is accepted
    // in any account status. The password goes into the request only.
    bool signUp(QString const& firstName, QString const& lastName, QString const& mail, QString const& password,
                bool newsletter);

    // The login dialog's requests: as signIn, signInWithSocialToken and requestSocialSignIn, but their outcome
    // carries the web service's error number (0 success, 1 no answer, 2 login or password refused, 6 expired
    // token, any other the service's own), which the dialog names in its texts.
    bool logIn(QString const& name, QString const& password);
    bool logInWithSocialToken(SocialNetwork network);
    bool requestSocialLogIn(SocialNetwork network);

    // Phone pairing by QR code. The invite token a phone signs in with (empty while none is held) is fetched,
    // renewed and dropped by the engine; it is a credential: never log or store it elsewhere.
    QString pairingInviteToken() const;
    // Drops the held invite token; with requestNew, asks the web service for a fresh one while signed in.
    void renewPairingInviteToken(bool requestNew);
    // Asks for the account's device list under a ticket of its own, so that what one asker compares is never
    // another asker's answer; 0 when the web client refuses it now (signed out: nothing is sent, no signal follows).
    int requestDeviceList();

signals:
    void accountStatusChanged(core::facade::AccountStatus status);
    // A page the push service asks to show: its address, the script data it goes with and the size it asks for
    // (zero when it asks none).
    void htmlNotification(QString const& url, QByteArray const& data, QSize const& requested);
    // The daily check found a newer version.
    void newVersionAvailable(QString const& version);
    void versionChecked(int ticket, core::facade::VersionCheck const& outcome);
    // socialToken tells whether the sign-in carried a social service's stored token.
    void signInFinished(core::facade::AccountError error, bool socialToken);
    // The first step of a browser sign-in: the login token for the service's connect page.
    void socialSignInReady(core::facade::AccountError error, QString const& loginToken);
    // The account's devices, this one first; empty after any failure.
    void devicesReceived(QVector<core::facade::AccountDevice> const& devices);
    // The profile page's address; empty after a failure.
    void profileUrlReceived(QString const& url);
    // A service message of the push socket ("login_facebook", ...).
    void serviceMessage(QString const& message);
    // The push socket says the account's device list changed (a phone paired or went): ask for it again.
    void deviceListChanged();
    // A sign-up ended: the server's complaints about the e-mail and the password fields of a refused one (each empty
    // when it named none).
    void signUpFinished(core::facade::AccountError error, QString const& mailError, QString const& passwordError);

    // The outcomes of the login dialog's requests, with the web service's error number.
    void logInFinished(int error);
    void socialLogInReady(int error, QString const& loginToken);

    // The held pairing invite token changed (read it with pairingInviteToken()).
    void pairingInviteTokenChanged();
    // The answer to requestDeviceList(ticket): the devices, this one first, or an error and no device.
    void deviceListReceived(int ticket, core::facade::AccountError error,
                            QVector<core::facade::AccountDevice> const& devices);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::facade

Q_DECLARE_METATYPE(core::facade::AccountStatus)
Q_DECLARE_METATYPE(core::facade::VersionCheck)
Q_DECLARE_METATYPE(core::facade::AccountError)
Q_DECLARE_METATYPE(core::facade::AccountDevice)
