/*
 * Implements a contact whose changes are announced by signals, and the translation between status
 * values and the server's words. The setters change one field and signal at once; updateFrom()
 * replaces the fields together and signals afterwards, while plain assignment copies silently. The
 * meta types are registered at start-up, so that contacts can travel in queued signals.
 */
#include "libcore/im/contact.h"

#include <QHash>

namespace core::im {

namespace {

// The one table behind both directions of the translation. Its values must stay distinct, or the
// way back from status to word would be ambiguous.
QHash<QString, ContactStatus> const& statusWords()
{
    static QHash<QString, ContactStatus> const table{
        {QStringLiteral("pending_in"), ContactPendingIn}, {QStringLiteral("pending_out"), ContactPendingOut},
        {QStringLiteral("linked"), ContactLinked},        {QStringLiteral("declined"), ContactDeclined},
        {QStringLiteral("banned"), ContactBanned},
    };
    return table;
}

QDateTime inUtc(QDateTime const& time)
{
    // Every invalid time becomes the same default value; a valid one keeps its instant, so 12:00
    // at UTC+2 becomes 10:00 UTC.
    return time.isValid() ? time.toUTC() : QDateTime();
}

} // namespace

ContactStatus contactStatusFromString(QString const& word, ContactStatus otherwise)
{
    return statusWords().value(word, otherwise);
}

QString contactStatusToString(ContactStatus status)
{
    // A reverse lookup that walks the table; QHash gives a default-constructed, empty QString when
    // no entry has the value.
    return statusWords().key(status);
}

Contact::Contact() = default;

Contact::Contact(int id, QString const& name) : m_id(id), m_name(name) {}

// QObject cannot be copied, so the base starts fresh and the assignment below takes over the
// fields.
Contact::Contact(Contact const& other) : QObject()
{
    *this = other;
}

// Copies without a signal. A field added to the class must be added here, and to the comparisons
// in updateFrom() if its change is to be announced.
Contact& Contact::operator=(Contact const& other)
{
    if (this == &other)
        return *this;
    m_id = other.m_id;
    m_userId = other.m_userId;
    m_email = other.m_email;
    m_channel = other.m_channel;
    m_username = other.m_username;
    m_name = other.m_name;
    m_status = other.m_status;
    m_online = other.m_online;
    m_creationTime = other.m_creationTime;
    return *this;
}

Contact::~Contact() = default;

void Contact::setUserId(QString const& userId)
{
    if (userId == m_userId)
        return;
    m_userId = userId;
    emit infoChanged();
}

void Contact::setEmail(QString const& email)
{
    if (email == m_email)
        return;
    m_email = email;
    emit infoChanged();
}

void Contact::setChannel(QString const& channel)
{
    if (channel == m_channel)
        return;
    m_channel = channel;
    emit infoChanged();
}

void Contact::setUsername(QString const& username)
{
    if (username == m_username)
        return;
    m_username = username;
    // The specific signal goes first, the general infoChanged() second; both come after the field
    // is stored, so a slot reads the new value.
    emit usernameChanged();
    emit infoChanged();
}

void Contact::setName(QString const& name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
    emit infoChanged();
}

void Contact::setStatus(ContactStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged(status);
    emit infoChanged();
}

void Contact::setOnline(bool online)
{
    if (online == m_online)
        return;
    m_online = online;
    // No infoChanged() here: being online does not count as contact information, and updateFrom()
    // keeps to the same split.
    emit onlineChanged(online);
}

void Contact::setCreationTime(QDateTime const& time)
{
    QDateTime const utc = inUtc(time);
    // Validity is compared as well, so that going from no time to a time, or back, counts as a
    // change even if == finds the two equal.
    if (utc == m_creationTime && utc.isValid() == m_creationTime.isValid())
        return;
    m_creationTime = utc;
    emit infoChanged();
}

void Contact::updateFrom(Contact const& other)
{
    if (this == &other)
        return;
    // The differences must be noted before the assignment, because afterwards both contacts hold
    // the same values.
    bool const nameDiffers = m_name != other.m_name;
    bool const usernameDiffers = m_username != other.m_username;
    bool const statusDiffers = m_status != other.m_status;
    bool const onlineDiffers = m_online != other.m_online;
    QDateTime const otherTime = inUtc(other.m_creationTime);
    bool const infoDiffers = nameDiffers || usernameDiffers || statusDiffers || m_userId != other.m_userId ||
                             m_email != other.m_email || m_channel != other.m_channel || m_creationTime != otherTime ||
                             m_creationTime.isValid() != otherTime.isValid();
    *this = other;
    // The assignment took the other contact's time as it was; this puts the UTC form in its place.
    m_creationTime = otherTime;
    // Signals start only when the fields are all in place. A new name together with a new online
    // state gives nameChanged, infoChanged, onlineChanged.
    if (nameDiffers)
        emit nameChanged();
    if (usernameDiffers)
        emit usernameChanged();
    if (infoDiffers)
        emit infoChanged();
    if (statusDiffers)
        emit statusChanged(m_status);
    if (onlineDiffers)
        emit onlineChanged(m_online);
}

void registerContactMetaTypes()
{
    // Queued connections find a type by its name in the signal's signature, so these texts must
    // match the qualified names used there.
    qRegisterMetaType<ContactStatus>("core::im::ContactStatus");
    qRegisterMetaType<Contact>("core::im::Contact");
    qRegisterMetaType<std::shared_ptr<Contact>>("std::shared_ptr<core::im::Contact>");
}

// Contacts travel in queued signals and variants from the start, whoever builds the first one.
Q_CONSTRUCTOR_FUNCTION(registerContactMetaTypes)

} // namespace core::im

#include "moc_contact.cpp"
