#pragma once

// The signalling commands two peers of a peer-to-peer channel send each other, over the rendezvous socket (the
// phone link) or a channel of the messaging socket (video calls): each one JSON object {"type": name, "data": {...}}.
//
// What comes from the peer is checked whole before any of it is kept: a command whose "data" breaks a rule keeps
// none of its values and is marked invalid. Session descriptions and candidates are bounded in size and checked
// for their shape, since the peer's text goes on to the transport as it is.

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace core::media::p2p::channel {

enum CommandType : int32_t
{
    ICECandidate = 0,
    Ready = 1,
    RemoteControl = 2,
    Sdp = 3,
    MediaConstraints = 4,
    Unknown = 5,
};

// "ICECandidate", "Ready", "RemoteControl", "Sdp", "MediaConstraints"; "unknown" for any other value.
QString commandTypeToString(CommandType const& type);
// The type whose name equals the text without regard to case; Unknown when none does.
CommandType commandTypeFromString(QString const& text);

// The largest session description taken from a peer, in UTF-8 bytes; a real one is a few KiB.
constexpr int kMaxDescriptionBytes = 64 * 1024;
// The largest candidate line taken from a peer, in UTF-8 bytes.
constexpr int kMaxCandidateBytes = 1024;
// The most candidates one channel takes from its peer; a real peer sends a few dozen at most.
constexpr int kMaxRemoteCandidates = 256;
// The largest device id, candidate mid and role word taken from a peer, in characters, and the most roles.
constexpr int kMaxIdentifierChars = 256;
constexpr int kMaxRoles = 16;
// The largest remote-control text taken from a peer, in UTF-8 bytes.
constexpr int kMaxRemoteControlBytes = 512 * 1024;

// Whether the text has the shape of a session description: at most kMaxDescriptionBytes, no NUL, the first line
// "v=0", and every other line blank or a letter followed by "=". Lines may end in CR LF or LF.
bool isWellFormedDescription(QString const& sdp);
// Whether the text has the shape of an ICE candidate line: "candidate:" (optionally after "a="), then a foundation,
// a component id (1 to 256), a transport ("udp" or "tcp", any case), a priority, an address, a port (0 to 65535)
// and "typ" with a type word; printable ASCII only, at most kMaxCandidateBytes.
bool isWellFormedCandidate(QString const& candidate);

class BaseCommand
{
public:
    explicit BaseCommand(CommandType type = Unknown) : type_(type) {}
    virtual ~BaseCommand() = default;
    BaseCommand(BaseCommand const&) = default;
    BaseCommand& operator=(BaseCommand const&) = default;

    // The command object to send; the base gives an empty object.
    virtual QJsonObject toJSON() const { return {}; }

    CommandType type() const { return type_; }
    // Set when the command was read from an object that broke its rules; its values are then empty.
    bool invalid() const { return invalid_; }

    // A new command of the class that the object's "type" names (a plain BaseCommand of type Unknown for another
    // or no type), read from the whole object. The caller owns it. Never null.
    static BaseCommand* parse(QJsonObject const& object);

protected:
    bool invalid_ = false;
    CommandType type_;
};

class ReadyCommand : public BaseCommand
{
public:
    ReadyCommand(QString deviceId, int version);
    explicit ReadyCommand(QJsonObject const& object);

    QJsonObject toJSON() const override;

    QString deviceId;
    int32_t version = 0;
    // Written only when not empty.
    QStringList remoteControlRoles;

private:
    bool parse(QJsonObject const& object);
};

class RemoteControlCommand : public BaseCommand
{
public:
    RemoteControlCommand(QString data, int version);
    explicit RemoteControlCommand(QJsonObject const& object);

    QJsonObject toJSON() const override;

    QString data;
    // Not read from a received command: 0 there.
    int32_t version = 0;

private:
    bool parse(QJsonObject const& object);
};

class ICECandidateCommand : public BaseCommand
{
public:
    ICECandidateCommand(QString mid, QString sdp, int mLineIndex);
    explicit ICECandidateCommand(QJsonObject const& object);

    QJsonObject toJSON() const override;

    QString mid;
    QString sdp;
    int32_t mLineIndex = 0;

private:
    bool parse(QJsonObject const& object);
};

class MediaConstraintsCommand : public BaseCommand
{
public:
    MediaConstraintsCommand();
    explicit MediaConstraintsCommand(QJsonObject const& object);

    QJsonObject toJSON() const override;

    // Written as 0 when negative.
    int32_t fpsLimit = 0;

private:
    bool parse(QJsonObject const& object);
};

class SDPCommand : public BaseCommand
{
public:
    SDPCommand(QString sdp, QString type, int version);
    explicit SDPCommand(QJsonObject const& object);

    QJsonObject toJSON() const override;

    QString sdp;
    // "offer", "answer", "pranswer" or "rollback" when received.
    QString sdpType;
    int32_t version = 0;

private:
    bool parse(QJsonObject const& object);
};

// How many candidates a channel has taken from its peer: every candidate passes here before it reaches the
// transport, and past kMaxRemoteCandidates (or an invalid one) it is refused.
class RemoteCandidateBudget
{
public:
    // Whether the candidate may go on to the transport; counts it when it may.
    bool take(ICECandidateCommand const& candidate);
    int taken() const { return taken_; }
    void reset() { taken_ = 0; }

private:
    int taken_ = 0;
};

} // namespace core::media::p2p::channel
