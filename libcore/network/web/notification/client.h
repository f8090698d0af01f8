#pragma once

#include "libcore/data_storing/app_settings_object.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QSize>
#include <QString>

#include <memory>

namespace core::network::web::api {
class Client;
}

namespace core::network::web::notification {

// The largest text the push socket takes in one message or frame; a longer one closes the connection, which is
// then opened again after the usual back-off.
constexpr quint64 kMaxIncomingMessageBytes = quint64(1) << 20;

// The program's one connection to the maker's push-notification service. The socket's address and its token come
// together as one record from the web API command "get_hmac_token"; the record is kept (protected) in the settings
// store across runs and is the only message the client ever sends, right after each connection. Every message the
// server pushes becomes one of the signals below. It never gives up: after each loss it waits a randomised,
// growing delay and connects again, and it fetches a new record when connections keep failing or the server asks.
//
// It waits 30 s after construction before it sends anything. Every wait goes through
// core::network::web::effectiveDelay() (names "push start", "push token", "push token retry", "push connect",
// "push reconnect"), so that tests can read and shorten them.
//
// UI thread, like the web API client it runs its command on.
class Client : public QObject
{
    Q_OBJECT

public:
    enum State : int
    {
        Disconnected = 0,
        // A token request or a connection is pending or under way.
        Connecting = 1,
        // The socket is open and the record has been sent.
        Connected = 2,
    };
    Q_ENUM(State)

    // The token record in the settings store object "network"/"web"/"notification"/"hmac". "data" holds the
    // record's JSON text, Base64-encoded and protected (a plain Base64 value of an earlier version is still read);
    // "lid" the id of the last notification received.
    class HMAC : public core::AppSettingsObject
    {
    public:
        struct settings_fields
        {
            static inline QString const network = QStringLiteral("network");
            static inline QString const web = QStringLiteral("web");
            static inline QString const notification = QStringLiteral("notification");
            static inline QString const hmac = QStringLiteral("hmac");
            static inline QString const data = QStringLiteral("data");
            static inline QString const notificationID = QStringLiteral("lid");
        };

        HMAC();

        // A stored record that cannot be read (damaged, made under another key, not a JSON object) reads as empty.
        void loadFromSettings() override;
        // Writes the record only with `full`; an empty record removes the stored one.
        bool saveToSettings(bool full) override;

        // Empties the record and removes the stored one; the last notification id stays.
        void clear();
        // Takes a record as the web API hands it over. Only a record with a non-empty "exp_time" carries the last
        // notification id on (as "last_notif_id"). A text that does not parse leaves the record empty.
        void setTokenData(QString const& text);
        // Stores the id as "lid" and, when a record is held, as its "last_notif_id".
        void setLastNotificationId(QString const& id);
        QString lastNotificationId() const;

        QJsonObject const& record() const;
        bool isEmpty() const;

    private:
        QJsonObject m_record;
    };

    // webClient runs the token command and gives the access token for it; it must outlive this client. Nothing
    // else of the engine is needed.
    explicit Client(core::network::web::api::Client* webClient);
    ~Client() override;

    State state() const;

    // Stops waiting and connects now (or asks for a token now when none is held). For callers that find the
    // state not Connected.
    void forceConnect();

signals:
    void htmlNotification(QString const& url, QByteArray const& jsData, QSize const& dialogSize);
    void systemNotification(QByteArray const& data);
    void serviceNotification(QString const& service);
    void updateDeviceList();
    // Only when the value changes.
    void stateChanged(core::network::web::notification::Client::State state);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::network::web::notification
