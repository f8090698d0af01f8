#include "libcore/im/message_extension.h"

#include <QHash>
#include <QJsonValue>

namespace core::im {

namespace {

QString const kCallKey = QStringLiteral("call");
QString const kContactCardKey = QStringLiteral("contact_card");

QHash<QString, MessageCallInfo::Status> const& callStatusWords()
{
    static QHash<QString, MessageCallInfo::Status> const table{
        {QStringLiteral("ended"), MessageCallInfo::Ended},
        {QStringLiteral("rejected"), MessageCallInfo::Rejected},
        {QStringLiteral("no_reply"), MessageCallInfo::NoReply},
    };
    return table;
}

// A duration sent as text is read as decimal text, anything else as a JSON number; what does not convert is 0.
int durationOf(QJsonValue const& value)
{
    if (value.isString()) {
        bool ok = false;
        int const seconds = value.toString().toInt(&ok);
        return ok ? seconds : 0;
    }
    return value.toInt(0);
}

} // namespace

IMessageExtension::~IMessageExtension() = default;

QString callStatusToString(MessageCallInfo::Status status)
{
    switch (status) {
    case MessageCallInfo::Ended:
        return QStringLiteral("ended");
    case MessageCallInfo::Rejected:
        return QStringLiteral("rejected");
    case MessageCallInfo::NoReply:
        return QStringLiteral("no_reply");
    default:
        return QStringLiteral("unknown");
    }
}

MessageCallInfo::Status callInfoStatus(QString const& word)
{
    return callStatusWords().value(word, MessageCallInfo::Ended);
}

QJsonObject MessageExtensionsSerializer::serializeMessageExtensions(MessageExtensions const& extensions) const
{
    QJsonObject object;
    // QMap walks its keys in ascending order.
    for (auto it = extensions.cbegin(); it != extensions.cend(); ++it) {
        if (!it.value())
            continue;
        switch (it.key()) {
        case IMessageExtension::CallInfo:
            object.insert(kCallKey, serializeMessageExtension(it.value()));
            break;
        case IMessageExtension::ContactCard:
            object.insert(kContactCardKey, serializeMessageExtension(it.value()));
            break;
        default:
            break;
        }
    }
    return object;
}

QJsonObject
MessageExtensionsSerializer::serializeMessageExtension(std::shared_ptr<IMessageExtension> const& extension) const
{
    if (!extension)
        return QJsonObject();
    switch (extension->type()) {
    case IMessageExtension::CallInfo: {
        auto const& call = static_cast<MessageCallInfo const&>(*extension);
        return QJsonObject{{QStringLiteral("status"), callStatusToString(call.status())},
                           {QStringLiteral("duration"), call.duration()}};
    }
    case IMessageExtension::ContactCard: {
        auto const& card = static_cast<MessageContactCard const&>(*extension);
        return QJsonObject{{QStringLiteral("name"), card.name()},
                           {QStringLiteral("username"), card.username()},
                           {QStringLiteral("email"), card.email()}};
    }
    default:
        return QJsonObject();
    }
}

MessageExtensions MessageExtensionsSerializer::deserializeMessageExtensions(QJsonObject const& object) const
{
    MessageExtensions extensions;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        QJsonObject const value = it.value().toObject();
        if (it.key() == kCallKey) {
            auto call = std::make_shared<MessageCallInfo>();
            call->setDuration(durationOf(value.value(QStringLiteral("duration"))));
            call->setStatus(callInfoStatus(value.value(QStringLiteral("status")).toString()));
            extensions.insert(IMessageExtension::CallInfo, call);
        } else if (it.key() == kContactCardKey) {
            auto card = std::make_shared<MessageContactCard>();
            card->setName(value.value(QStringLiteral("name")).toString());
            card->setUsername(value.value(QStringLiteral("username")).toString());
            card->setEmail(value.value(QStringLiteral("email")).toString());
            extensions.insert(IMessageExtension::ContactCard, card);
        }
    }
    return extensions;
}

} // namespace core::im
