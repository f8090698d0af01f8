#include "libcore/media/p2p/channel/commands.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QVector>

#include <utility>

namespace core::media::p2p::channel {

namespace {

QString const kType = QStringLiteral("type");
QString const kData = QStringLiteral("data");

struct Name
{
    CommandType type;
    char const* name;
};

constexpr Name kNames[] = {
    {ICECandidate, "ICECandidate"},         {Ready, "Ready"}, {RemoteControl, "RemoteControl"}, {Sdp, "Sdp"},
    {MediaConstraints, "MediaConstraints"},
};

QJsonObject command(CommandType type, QJsonObject const& data)
{
    return {{kType, commandTypeToString(type)}, {kData, data}};
}

// The "data" object, when the command has one.
bool dataOf(QJsonObject const& object, QJsonObject& data)
{
    QJsonValue const value = object.value(kData);
    if (!value.isObject())
        return false;
    data = value.toObject();
    return true;
}

int utf8Size(QString const& text)
{
    // An upper bound first, so that a huge text is not converted only to be refused.
    if (text.size() > 3 * 1024 * 1024)
        return text.size();
    return text.toUtf8().size();
}

bool isNumber(QStringView text, int maxDigits)
{
    if (text.isEmpty() || text.size() > maxDigits)
        return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool isKnownDescriptionType(QString const& type)
{
    for (char const* word : {"offer", "answer", "pranswer", "rollback"}) {
        if (type.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QString commandTypeToString(CommandType const& type)
{
    for (Name const& name : kNames) {
        if (name.type == type)
            return QString::fromLatin1(name.name);
    }
    return QStringLiteral("unknown");
}

CommandType commandTypeFromString(QString const& text)
{
    for (Name const& name : kNames) {
        if (text.compare(QLatin1String(name.name), Qt::CaseInsensitive) == 0)
            return name.type;
    }
    return Unknown;
}

bool isWellFormedDescription(QString const& sdp)
{
    if (sdp.isEmpty() || utf8Size(sdp) > kMaxDescriptionBytes || sdp.contains(QChar(0)))
        return false;
    QVector<QStringRef> const lines = sdp.splitRef(QLatin1Char('\n'));
    bool first = true;
    for (QStringRef line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (first) {
            if (line != QLatin1String("v=0"))
                return false;
            first = false;
            continue;
        }
        if (line.isEmpty())
            continue;
        if (line.size() < 2 || line.at(0) < QLatin1Char('a') || line.at(0) > QLatin1Char('z') ||
            line.at(1) != QLatin1Char('=') || line.contains(QLatin1Char('\r')))
            return false;
    }
    return true;
}

bool isWellFormedCandidate(QString const& candidate)
{
    if (candidate.isEmpty() || candidate.size() > kMaxCandidateBytes)
        return false;
    for (QChar c : candidate) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    QStringView text(candidate);
    if (text.startsWith(QLatin1String("a=")))
        text = text.mid(2);
    if (!text.startsWith(QLatin1String("candidate:")))
        return false;
    text = text.mid(10);
    QVector<QStringRef> const tokens = text.toString().splitRef(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (tokens.size() < 8)
        return false;
    QStringRef const foundation = tokens[0];
    if (foundation.isEmpty() || foundation.size() > 32)
        return false;
    if (!isNumber(tokens[1], 3) || tokens[1].toInt() < 1 || tokens[1].toInt() > 256)
        return false;
    if (tokens[2].compare(QLatin1String("udp"), Qt::CaseInsensitive) != 0 &&
        tokens[2].compare(QLatin1String("tcp"), Qt::CaseInsensitive) != 0)
        return false;
    if (!isNumber(tokens[3], 10) || tokens[4].isEmpty() || !isNumber(tokens[5], 5) || tokens[5].toInt() > 65535)
        return false;
    return tokens[6] == QLatin1String("typ") && !tokens[7].isEmpty();
}

BaseCommand* BaseCommand::parse(QJsonObject const& object)
{
    QJsonValue const type = object.value(kType);
    switch (type.isString() ? commandTypeFromString(type.toString()) : Unknown) {
    case ICECandidate:
        return new ICECandidateCommand(object);
    case Ready:
        return new ReadyCommand(object);
    case RemoteControl:
        return new RemoteControlCommand(object);
    case Sdp:
        return new SDPCommand(object);
    case MediaConstraints:
        return new MediaConstraintsCommand(object);
    case Unknown:
        break;
    }
    return new BaseCommand(Unknown);
}

// Ready

ReadyCommand::ReadyCommand(QString deviceId, int version)
    : BaseCommand(Ready), deviceId(std::move(deviceId)), version(version)
{}

ReadyCommand::ReadyCommand(QJsonObject const& object) : BaseCommand(Ready)
{
    invalid_ = !parse(object);
}

bool ReadyCommand::parse(QJsonObject const& object)
{
    QJsonObject data;
    if (!dataOf(object, data))
        return false;
    QString const id = data.value(QStringLiteral("device_id")).toString();
    if (id.isEmpty() || id.size() > kMaxIdentifierChars)
        return false;
    QStringList roles;
    QJsonValue const support = data.value(QStringLiteral("remote_control_support"));
    if (support.isArray()) {
        QJsonArray const array = support.toArray();
        if (array.size() > kMaxRoles)
            return false;
        for (QJsonValue const& role : array) {
            QString const word = role.toString();
            if (word.size() > kMaxIdentifierChars)
                return false;
            roles.append(word);
        }
    }
    deviceId = id;
    version = data.value(QStringLiteral("version")).toInt();
    remoteControlRoles = roles;
    return true;
}

QJsonObject ReadyCommand::toJSON() const
{
    QJsonObject data{{QStringLiteral("device_id"), deviceId}, {QStringLiteral("version"), version}};
    if (!remoteControlRoles.isEmpty())
        data.insert(QStringLiteral("remote_control_support"), QJsonArray::fromStringList(remoteControlRoles));
    return command(type_, data);
}

// RemoteControl

RemoteControlCommand::RemoteControlCommand(QString data, int version)
    : BaseCommand(RemoteControl), data(std::move(data)), version(version)
{}

RemoteControlCommand::RemoteControlCommand(QJsonObject const& object) : BaseCommand(RemoteControl)
{
    invalid_ = !parse(object);
}

bool RemoteControlCommand::parse(QJsonObject const& object)
{
    QJsonObject body;
    if (!dataOf(object, body))
        return false;
    QString const text = body.value(QStringLiteral("data")).toString();
    if (text.isEmpty() || utf8Size(text) > kMaxRemoteControlBytes)
        return false;
    data = text;
    return true;
}

QJsonObject RemoteControlCommand::toJSON() const
{
    return command(type_, {{QStringLiteral("data"), data}, {QStringLiteral("version"), version}});
}

// ICECandidate

ICECandidateCommand::ICECandidateCommand(QString mid, QString sdp, int mLineIndex)
    : BaseCommand(ICECandidate), mid(std::move(mid)), sdp(std::move(sdp)), mLineIndex(mLineIndex)
{}

ICECandidateCommand::ICECandidateCommand(QJsonObject const& object) : BaseCommand(ICECandidate)
{
    invalid_ = !parse(object);
}

bool ICECandidateCommand::parse(QJsonObject const& object)
{
    QJsonObject data;
    if (!dataOf(object, data))
        return false;
    QString const line = data.value(QStringLiteral("sdp")).toString();
    QString const id = data.value(QStringLiteral("mid")).toString();
    int const index = data.value(QStringLiteral("mLineIndex")).toInt();
    // The media sections of a description are few; a mid is a short token.
    if (!isWellFormedCandidate(line) || id.size() > kMaxIdentifierChars || index < 0 || index > 255)
        return false;
    for (QChar c : id) {
        if (c.unicode() <= 0x20 || c.unicode() > 0x7e)
            return false;
    }
    sdp = line;
    mid = id;
    mLineIndex = index;
    return true;
}

QJsonObject ICECandidateCommand::toJSON() const
{
    return command(
        type_,
        {{QStringLiteral("mid"), mid}, {QStringLiteral("sdp"), sdp}, {QStringLiteral("mLineIndex"), mLineIndex}});
}

// MediaConstraints

MediaConstraintsCommand::MediaConstraintsCommand() : BaseCommand(MediaConstraints) {}

MediaConstraintsCommand::MediaConstraintsCommand(QJsonObject const& object) : BaseCommand(MediaConstraints)
{
    invalid_ = !parse(object);
}

bool MediaConstraintsCommand::parse(QJsonObject const& object)
{
    QJsonObject data;
    if (!dataOf(object, data))
        return false;
    QJsonValue const optional = data.value(QStringLiteral("optional"));
    if (optional.isObject()) {
        int const limit = optional.toObject().value(QStringLiteral("fps_limit")).toInt();
        fpsLimit = limit < 0 ? 0 : limit;
    }
    return true;
}

QJsonObject MediaConstraintsCommand::toJSON() const
{
    return command(
        type_, {{QStringLiteral("optional"), QJsonObject{{QStringLiteral("fps_limit"), fpsLimit < 0 ? 0 : fpsLimit}}}});
}

// Sdp

SDPCommand::SDPCommand(QString sdp, QString type, int version)
    : BaseCommand(Sdp), sdp(std::move(sdp)), sdpType(std::move(type)), version(version)
{}

SDPCommand::SDPCommand(QJsonObject const& object) : BaseCommand(Sdp)
{
    invalid_ = !parse(object);
}

bool SDPCommand::parse(QJsonObject const& object)
{
    QJsonObject data;
    if (!dataOf(object, data))
        return false;
    QString const text = data.value(QStringLiteral("sdp")).toString();
    // Escaped, a description's line ends take twice their size; anything larger is no description of the bound.
    if (text.isEmpty() || text.size() > 2 * kMaxDescriptionBytes + 1024)
        return false;
    QJsonDocument const inner = QJsonDocument::fromJson(text.toUtf8());
    if (!inner.isObject())
        return false;
    QJsonObject const fields = inner.object();
    QString const description = fields.value(QStringLiteral("sdp")).toString();
    QString const kind = fields.value(QStringLiteral("type")).toString();
    if (!isKnownDescriptionType(kind) || !isWellFormedDescription(description))
        return false;
    sdp = description;
    sdpType = kind;
    version = fields.value(QStringLiteral("version")).toInt();
    return true;
}

QJsonObject SDPCommand::toJSON() const
{
    // The description travels as the compact JSON text of its own object, keys in order sdp, type, version.
    QJsonObject const inner{
        {QStringLiteral("sdp"), sdp}, {QStringLiteral("type"), sdpType}, {QStringLiteral("version"), version}};
    QString const text = QString::fromUtf8(QJsonDocument(inner).toJson(QJsonDocument::Compact));
    return command(type_, {{QStringLiteral("sdp"), text}});
}

// The peer's candidates

bool RemoteCandidateBudget::take(ICECandidateCommand const& candidate)
{
    if (candidate.invalid() || !isWellFormedCandidate(candidate.sdp) || taken_ >= kMaxRemoteCandidates)
        return false;
    ++taken_;
    return true;
}

} // namespace core::media::p2p::channel
