#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace core::settings {

// The phone-pairing invite the web service issued: its guid and its expiration time (an ISO 8601 date-time
// text), kept in the application's native settings under "/core/settings/mobile_connect/". Nothing stored reads
// as the text "true" for both, an invite that is never valid. Used on the UI thread.
class MobileConnect : public QObject
{
    Q_OBJECT

public:
    MobileConnect();
    ~MobileConnect() override;

    QString inviteGuid() const;
    void setInviteGuid(QString const& guid);

    QString expirationDate() const;
    void setExpirationDate(QString const& date);

    // Seconds from now to the expiration time, compared in UTC: negative once it has passed, 0 when the
    // expiration text is no date-time.
    qint64 expirationTimeSeconds() const;
    // A guid and some time left.
    bool isValid() const;

signals:
    // For both values: the invite has no other signal.
    void inviteGuidChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::settings
