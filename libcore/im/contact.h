#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>

namespace core::im {

// The link between the signed-in user and a contact. The numbers are those the message history and the other
// parts of the program keep; ContactRemoved is set locally when a contact leaves the list and never comes from the
// server.
enum ContactStatus : int
{
    ContactUnknown = 0,
    ContactPendingIn = 1,
    ContactPendingOut = 2,
    ContactLinked = 3,
    ContactDeclined = 4,
    ContactBanned = 5,
    ContactRemoved = 6,
};

// The server's word for a status ("pending_in", "linked", ...), matched case-sensitively; a word outside the table
// gives `otherwise` (a contact operation reads it as ContactUnknown, a contact list as -1).
ContactStatus contactStatusFromString(QString const& word, ContactStatus otherwise = ContactUnknown);
// The word of a status; the empty text for ContactUnknown, ContactRemoved and any other value, which have none.
QString contactStatusToString(ContactStatus status);

// One messaging contact, shared by std::shared_ptr among the contact list, calls and video-call descriptors. The
// messaging core owns the values; the others read them and follow the change signals. A setter compares first and
// signals only a real change.
class Contact : public QObject
{
    Q_OBJECT

public:
    Contact();
    Contact(int id, QString const& name);
    // A copy takes every field (not the QObject parent or connections).
    Contact(Contact const& other);
    Contact& operator=(Contact const& other);
    ~Contact() override;

    // The server's number of this contact entry; -1 is no contact (the signed-out own contact).
    int id() const { return m_id; }
    void setId(int id) { m_id = id; }

    // The contact's account id on the web service.
    QString userId() const { return m_userId; }
    void setUserId(QString const& userId);

    QString email() const { return m_email; }
    void setEmail(QString const& email);

    // The messaging channel shared with this contact; every message of the conversation carries it.
    QString channel() const { return m_channel; }
    void setChannel(QString const& channel);

    QString username() const { return m_username; }
    void setUsername(QString const& username);

    // The display name. Emits nameChanged() then infoChanged() after a change.
    QString name() const { return m_name; }
    void setName(QString const& name);

    ContactStatus status() const { return m_status; }
    void setStatus(ContactStatus status);

    // True while the contact is connected.
    bool isOnline() const { return m_online; }
    void setOnline(bool online);

    // When the contact entry was created; kept in UTC.
    QDateTime creationTime() const { return m_creationTime; }
    void setCreationTime(QDateTime const& time);

    // Takes every field of `other` (a fresh contact list's entry), then signals each kind of change once:
    // nameChanged, usernameChanged, infoChanged, statusChanged, onlineChanged, in that order. The id changes
    // silently. Updating a contact from itself does nothing.
    void updateFrom(Contact const& other);

signals:
    void infoChanged();
    void statusChanged(core::im::ContactStatus status);
    void usernameChanged();
    void nameChanged();
    void onlineChanged(bool online);

private:
    int m_id = -1;
    QString m_userId;
    QString m_email;
    QString m_channel;
    QString m_username;
    QString m_name;
    ContactStatus m_status = ContactUnknown;
    bool m_online = false;
    QDateTime m_creationTime;
};

// Registers the contact, its status and the shared pointer that carries it in signals.
void registerContactMetaTypes();

} // namespace core::im

Q_DECLARE_METATYPE(core::im::ContactStatus)
Q_DECLARE_METATYPE(core::im::Contact)
Q_DECLARE_METATYPE(std::shared_ptr<core::im::Contact>)
