/*
 * Implements the state changes of a chat message and the parsing of server times into UTC. The
 * setters for id, time and status compare first, store next and emit last, so a repeated value
 * stays silent and a slot reads the new one. Copying bypasses them and emits nothing. The types
 * are registered with Qt's meta-type system at static initialization.
 */
#include "libcore/im/message.h"

#include "libcore/im/contact.h"

namespace core::im {

QDateTime utcTimeFromText(QString const& text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid())
        return {};
    // Text without an offset parses as local time. Relabelling it keeps the clock reading, where
    // toUTC() alone would shift it by the machine's offset: 12:00 stays 12:00 UTC, while
    // 12:00+02:00 becomes 10:00 UTC below.
    if (time.timeSpec() == Qt::LocalTime)
        time.setTimeSpec(Qt::UTC);
    return time.toUTC();
}

Message::Message() = default;

// QObject itself can't be copied, so the copy starts with a fresh base: no parent and no signal
// connections.
Message::Message(Message const& other) : QObject()
{
    *this = other;
}

Message& Message::operator=(Message const& other)
{
    if (this == &other)
        return *this;
    m_idText = other.m_idText;
    m_id = other.m_id;
    m_time = other.m_time;
    m_status = other.m_status;
    m_text = other.m_text;
    m_channel = other.m_channel;
    m_senderUserId = other.m_senderUserId;
    m_read = other.m_read;
    m_outgoing = other.m_outgoing;
    return *this;
}

Message::~Message() = default;

void Message::assignId(quint64 id, QString const& idText)
{
    // Both are compared because different texts can give one number, as "7" and "07" do.
    if (id == m_id && idText == m_idText)
        return;
    m_id = id;
    m_idText = idText;
    emit idChanged();
}

void Message::setId(QString const& idText)
{
    bool ok = false;
    quint64 const id = idText.toULongLong(&ok, 10);
    // A number too large for 64 bits also fails to parse and gives 0.
    assignId(ok ? id : 0, idText);
}

void Message::setId(quint64 id)
{
    assignId(id, QString::number(id));
}

void Message::setTime(QDateTime const& time)
{
    QDateTime const utc = time.isValid() ? time.toUTC() : QDateTime();
    if (utc == m_time && utc.isValid() == m_time.isValid())
        return;
    m_time = utc;
    emit timeChanged();
}

void Message::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void Message::setExtensions(MessageExtensions const& extensions)
{
    m_extensions.clear();
    for (auto const& extension : extensions)
        setExtension(extension);
}

void Message::setExtension(std::shared_ptr<IMessageExtension> const& extension)
{
    if (extension)
        m_extensions.insert(extension->type(), extension);
}

std::shared_ptr<IMessageExtension> Message::extension(IMessageExtension::Type type) const
{
    return m_extensions.value(type);
}

void registerMessageMetaTypes()
{
    qRegisterMetaType<Message>("core::im::Message");
    qRegisterMetaType<std::shared_ptr<Message>>("std::shared_ptr<core::im::Message>");
    qRegisterMetaType<QList<std::shared_ptr<Message>>>("QList<std::shared_ptr<core::im::Message> >");
}

// Messages travel in queued signals and variants from the start, whoever builds the first one.
Q_CONSTRUCTOR_FUNCTION(registerMessageMetaTypes)

} // namespace core::im

#include "moc_message.cpp"
