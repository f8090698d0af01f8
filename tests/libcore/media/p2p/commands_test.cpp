/*
 * Builds the commands two peers exchange over the channel, writes them to JSON, parses them back,
 * and feeds the parser good and bad objects. Each parse yields a command object that carries its
 * type and an invalid flag, so the tests check the type first and then cast to read the fields.
 * Rows of a table hold an input and its expected outcome, and the row's text is printed when an
 * expectation fails. The last test passes parsed candidates to a counting budget, the one object
 * here whose state builds up from call to call. No network, event loop or engine is needed.
 */
#include "libcore/media/p2p/channel/commands.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace channel = core::media::p2p::channel;

namespace {

// QJsonObject keeps its keys sorted, so equal objects give equal text whatever order they were
// filled in. The literal strings expected below depend on this: "data" comes before "type".
QString compact(QJsonObject const& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Text that does not parse gives an empty object here, without any error. A typing slip in a row's
// JSON therefore shows up as a command of type Unknown, not as a parse failure.
QJsonObject objectOf(char const* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Takes ownership of the raw pointer that parse() returns. The callers dereference the result
// without a null check, because even an empty object is expected to give a command.
std::unique_ptr<channel::BaseCommand> parsed(QJsonObject const& object)
{
    return std::unique_ptr<channel::BaseCommand>(channel::BaseCommand::parse(object));
}

// A well-formed host candidate with extra name and value pairs after its type. Tests use it
// unchanged where it must pass and spoil one thing about it where it must fail.
QString const kCandidate =
    QStringLiteral("candidate:1 1 UDP 2015363327 192.168.1.20 51234 typ host generation 0 ufrag aB3d");

// A small offer such as a peer sends, lines ending in CR LF.
QString const kOffer = QStringLiteral("v=0\r\no=- 1 0 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\n"
                                      "m=video 9 UDP/TLS/RTP/SAVPF 96 102\r\na=rtpmap:96 VP8/90000\r\n"
                                      "a=rtpmap:102 H264/90000\r\na=ice-ufrag:u1\r\na=ice-pwd:p1\r\n");

// The description travels as JSON inside JSON: the inner object becomes a text under data.sdp. So
// there are two "type" keys, the outer one naming the command and the inner one saying offer or
// answer.
QJsonObject sdpObject(QJsonObject const& inner)
{
    return {{"type", "Sdp"}, {"data", QJsonObject{{"sdp", compact(inner)}}}};
}

} // namespace

// Writing a type word gives one exact spelling, while reading one ignores case, so "ICECandidate",
// "ICECANDIDATE" and "icecandidate" all give the same type.
TEST(P2PCommandNames, TypeWordsBothWays)
{
    struct Case
    {
        char const* word;
        channel::CommandType type;
    };
    std::vector<Case> const cases = {
        {"ICECandidate", channel::ICECandidate},         {"Ready", channel::Ready},
        {"RemoteControl", channel::RemoteControl},       {"Sdp", channel::Sdp},
        {"MediaConstraints", channel::MediaConstraints},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(channel::commandTypeToString(c.type), QString(c.word));
        EXPECT_EQ(channel::commandTypeFromString(QString(c.word).toUpper()), c.type) << c.word;
        EXPECT_EQ(channel::commandTypeFromString(QString(c.word).toLower()), c.type) << c.word;
    }
    // 42 is outside the named types, so this covers the fallback for a value that matches none of
    // them, and the next line covers the Unknown type itself.
    EXPECT_EQ(channel::commandTypeToString(channel::CommandType(42)), "unknown");
    EXPECT_EQ(channel::commandTypeToString(channel::Unknown), "unknown");
    // Apart from case the match is exact: the space after "Ready " is not trimmed, and "sdpx" is
    // not taken for its first three letters.
    for (char const* word : {"", "unknown", "Ready ", "sdpx"})
        EXPECT_EQ(channel::commandTypeFromString(word), channel::Unknown) << word;
}

// The wire form is compared as text, so a renamed key, a number turned into a string or a changed
// nesting fails here, even if this side could still read its own output back.
TEST(P2PCommandJson, SentCommandsHaveTheirWireForm)
{
    channel::ReadyCommand ready(QStringLiteral("desk-1"), 15);
    // Differs from the command above only in its roles, which shows that the role key is left out
    // when the list is empty, not written as an empty array.
    channel::ReadyCommand withRoles(QStringLiteral("desk-1"), 15);
    withRoles.remoteControlRoles << QStringLiteral("server");
    channel::MediaConstraintsCommand limited;
    limited.fpsLimit = 24;
    channel::MediaConstraintsCommand negative;
    negative.fpsLimit = -1;

    struct Case
    {
        char const* what;
        QJsonObject json;
        char const* expected;
    };
    // In the sdp row the escaping is doubled. A line end in the description is written as \r\n in
    // the inner JSON text, and the outer JSON then escapes those backslashes again, giving \\r\\n.
    std::vector<Case> const cases = {
        {"ready, no roles: no role key", ready.toJSON(),
         R"({"data":{"device_id":"desk-1","version":15},"type":"Ready"})"},
        {"ready with roles", withRoles.toJSON(),
         R"({"data":{"device_id":"desk-1","remote_control_support":["server"],"version":15},"type":"Ready"})"},
        {"remote control", channel::RemoteControlCommand(QStringLiteral("{\"a\":1}"), 1).toJSON(),
         R"({"data":{"data":"{\"a\":1}","version":1},"type":"RemoteControl"})"},
        {"candidate", channel::ICECandidateCommand(QStringLiteral("0"), QStringLiteral("candidate:x"), 1).toJSON(),
         R"({"data":{"mLineIndex":1,"mid":"0","sdp":"candidate:x"},"type":"ICECandidate"})"},
        {"constraints", limited.toJSON(), R"({"data":{"optional":{"fps_limit":24}},"type":"MediaConstraints"})"},
        {"negative limit written as 0", negative.toJSON(),
         R"({"data":{"optional":{"fps_limit":0}},"type":"MediaConstraints"})"},
        {"empty constraints", channel::MediaConstraintsCommand().toJSON(),
         R"({"data":{"optional":{"fps_limit":0}},"type":"MediaConstraints"})"},
        {"sdp: the description as compact JSON text, keys sdp, type, version",
         channel::SDPCommand(QStringLiteral("v=0\r\ns=-\r\n"), QStringLiteral("offer"), 15).toJSON(),
         R"({"data":{"sdp":"{\"sdp\":\"v=0\\r\\ns=-\\r\\n\",\"type\":\"offer\",\"version\":15}"},"type":"Sdp"})"},
        {"base", channel::BaseCommand().toJSON(), "{}"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(compact(c.json).toStdString(), std::string(c.expected)) << c.what;
}

// Complements the wire form test: what toJSON() writes must also pass the checks made on received
// commands, with every compared field unchanged.
TEST(P2PCommandJson, SentCommandsReadBackTheSame)
{
    channel::ReadyCommand ready(QStringLiteral("desk-1"), 12);
    ready.remoteControlRoles << QStringLiteral("server") << QStringLiteral("client");
    auto back = parsed(ready.toJSON());
    // The type must be asserted before the cast, since static_cast checks nothing at run time and
    // a wrong type would read another class's fields.
    ASSERT_EQ(back->type(), channel::Ready);
    auto const& readyBack = static_cast<channel::ReadyCommand const&>(*back);
    EXPECT_FALSE(readyBack.invalid());
    EXPECT_EQ(readyBack.deviceId, "desk-1");
    EXPECT_EQ(readyBack.version, 12);
    EXPECT_EQ(readyBack.remoteControlRoles, ready.remoteControlRoles);

    // Assigning to back destroys the previous command, so readyBack must not be used from here on.
    // The same holds for each later reassignment.
    back = parsed(channel::SDPCommand(kOffer, QStringLiteral("answer"), 15).toJSON());
    ASSERT_EQ(back->type(), channel::Sdp);
    auto const& sdpBack = static_cast<channel::SDPCommand const&>(*back);
    EXPECT_FALSE(sdpBack.invalid());
    EXPECT_EQ(sdpBack.sdp, kOffer);
    EXPECT_EQ(sdpBack.sdpType, "answer");
    EXPECT_EQ(sdpBack.version, 15);

    back = parsed(channel::ICECandidateCommand(QStringLiteral("video1"), kCandidate, 1).toJSON());
    ASSERT_EQ(back->type(), channel::ICECandidate);
    auto const& candidateBack = static_cast<channel::ICECandidateCommand const&>(*back);
    EXPECT_FALSE(candidateBack.invalid());
    EXPECT_EQ(candidateBack.mid, "video1");
    EXPECT_EQ(candidateBack.sdp, kCandidate);
    EXPECT_EQ(candidateBack.mLineIndex, 1);

    channel::MediaConstraintsCommand constraints;
    constraints.fpsLimit = 5;
    back = parsed(constraints.toJSON());
    ASSERT_EQ(back->type(), channel::MediaConstraints);
    EXPECT_EQ(static_cast<channel::MediaConstraintsCommand const&>(*back).fpsLimit, 5);

    back = parsed(channel::RemoteControlCommand(QStringLiteral("text"), 1).toJSON());
    ASSERT_EQ(back->type(), channel::RemoteControl);
    EXPECT_EQ(static_cast<channel::RemoteControlCommand const&>(*back).data, "text");
}

// Each received object: the type it parses to, whether it is valid, and for a valid one what it holds.
TEST(P2PCommandJson, ReceivedReadyCommands)
{
    // For a row that is not valid, deviceId, version and roles hold the empty values a refused
    // command must be left with.
    struct Case
    {
        char const* json;
        bool valid;
        char const* deviceId;
        int version;
        QStringList roles;
    };
    // Only the device id is required. A version that is missing, a string or not whole (12.5)
    // reads as 0, and roles that are not an array read as none, with the command still valid. The
    // last row has seventeen roles, a to q.
    std::vector<Case> const cases = {
        {R"({"type":"ready","data":{"device_id":"ph","version":15,"remote_control_support":["client"]}})",
         true,
         "ph",
         15,
         {"client"}},
        {R"({"type":"READY","data":{"device_id":"ph"}})", true, "ph", 0, {}},
        {R"({"type":"Ready","data":{"device_id":"ph","version":11,"remote_control_support":"client"}})",
         true,
         "ph",
         11,
         {}},
        {R"({"type":"Ready","data":{"device_id":"ph","version":"15"}})", true, "ph", 0, {}},
        {R"({"type":"Ready","data":{"device_id":"ph","version":12.5}})", true, "ph", 0, {}},
        {R"({"type":"Ready","data":{"device_id":""}})", false, "", 0, {}},
        {R"({"type":"Ready","data":{"device_id":7}})", false, "", 0, {}},
        {R"({"type":"Ready"})", false, "", 0, {}},
        {R"({"type":"Ready","data":"ph"})", false, "", 0, {}},
        // Too many roles, or one role of a size no role has: nothing of the command is kept.
        {R"({"type":"Ready","data":{"device_id":"ph","version":15,"remote_control_support":
            ["a","b","c","d","e","f","g","h","i","j","k","l","m","n","o","p","q"]}})",
         false,
         "",
         0,
         {}},
    };
    for (Case const& c : cases) {
        auto command = parsed(objectOf(c.json));
        // A refused command still reports the type Ready, so the type alone does not tell a caller
        // that the content can be used.
        ASSERT_EQ(command->type(), channel::Ready) << c.json;
        auto const& ready = static_cast<channel::ReadyCommand const&>(*command);
        EXPECT_EQ(!ready.invalid(), c.valid) << c.json;
        EXPECT_EQ(ready.deviceId, c.deviceId) << c.json;
        EXPECT_EQ(ready.version, c.version) << c.json;
        EXPECT_EQ(ready.remoteControlRoles, c.roles) << c.json;
    }
    // The role count is fine here and the device id is short, so the 300 characters of the single
    // role are the only reason to refuse it. The next object does the same for the device id.
    QJsonObject longRole{
        {"type", "Ready"},
        {"data", QJsonObject{{"device_id", "ph"}, {"remote_control_support", QJsonArray{QString(300, 'r')}}}}};
    EXPECT_TRUE(parsed(longRole)->invalid());
    QJsonObject longId{{"type", "Ready"}, {"data", QJsonObject{{"device_id", QString(300, 'd')}}}};
    EXPECT_TRUE(parsed(longId)->invalid());
}

TEST(P2PCommandJson, ReceivedSdpCommands)
{
    struct Case
    {
        char const* what;
        QJsonObject object;
        bool valid;
    };
    // Each repeated line is 4 + 200 + 2 = 206 bytes, so the whole is 5 + 400 * 206 = 82,405 bytes.
    // All its lines are well formed, which leaves size as the only ground for refusal.
    QString const huge = QStringLiteral("v=0\r\n") + QStringLiteral("a=x:%1\r\n").arg(QString(200, 'y')).repeated(400);
    // Guards the "over 64 KiB" row: if the limit were raised past this text, the test would stop
    // here and not fail later for an unclear reason.
    ASSERT_GT(huge.toUtf8().size(), channel::kMaxDescriptionBytes);
    // The bare CR and the NUL rows matter because another reader of the description could split or
    // cut the text at that character. The last four rows build the object by hand, as sdpObject()
    // can only produce an inner JSON object.
    std::vector<Case> const cases = {
        {"offer", sdpObject({{"sdp", kOffer}, {"type", "offer"}, {"version", 15}}), true},
        {"type in capitals", sdpObject({{"sdp", kOffer}, {"type", "ANSWER"}}), true},
        {"lines ending in LF only", sdpObject({{"sdp", QString(kOffer).remove('\r')}, {"type", "offer"}}), true},
        {"no type", sdpObject({{"sdp", kOffer}}), false},
        {"unknown type", sdpObject({{"sdp", kOffer}, {"type", "bogus"}}), false},
        {"empty description", sdpObject({{"sdp", ""}, {"type", "offer"}}), false},
        {"description of another kind", sdpObject({{"sdp", 5}, {"type", "offer"}}), false},
        {"not a description", sdpObject({{"sdp", "hello"}, {"type", "offer"}}), false},
        {"a line of no field", sdpObject({{"sdp", "v=0\r\ns=-\r\nhello\r\n"}, {"type", "offer"}}), false},
        {"a CR inside a line", sdpObject({{"sdp", "v=0\r\ns=-\rm=video 9 X 1\r\n"}, {"type", "offer"}}), false},
        {"a NUL", sdpObject({{"sdp", QStringLiteral("v=0\r\ns=") + QChar(0) + "\r\n"}, {"type", "offer"}}), false},
        {"over 64 KiB", sdpObject({{"sdp", huge}, {"type", "offer"}}), false},
        {"sdp text not JSON", {{"type", "Sdp"}, {"data", QJsonObject{{"sdp", "v=0"}}}}, false},
        {"sdp text a JSON array", {{"type", "Sdp"}, {"data", QJsonObject{{"sdp", "[1,2]"}}}}, false},
        {"sdp as an object, not a text", {{"type", "Sdp"}, {"data", QJsonObject{{"sdp", QJsonObject{}}}}}, false},
        {"no data", {{"type", "Sdp"}}, false},
    };
    for (Case const& c : cases) {
        auto command = parsed(c.object);
        ASSERT_EQ(command->type(), channel::Sdp) << c.what;
        auto const& sdp = static_cast<channel::SDPCommand const&>(*command);
        EXPECT_EQ(!sdp.invalid(), c.valid) << c.what;
        // A refused description must leave neither text nor type behind, so a rejected part cannot
        // be picked up by code that reads the fields anyway.
        if (!c.valid) {
            EXPECT_TRUE(sdp.sdp.isEmpty()) << c.what;
            EXPECT_TRUE(sdp.sdpType.isEmpty()) << c.what;
        }
    }
}

TEST(P2PCommandJson, ReceivedCandidatesAndTheOthers)
{
    // The parameters are QJsonValue so that a row can pass a wrong kind, such as the number 5 for
    // the line. The defaults are valid, so a row that sets one argument tests that argument alone.
    auto candidate = [](QJsonValue sdp, QJsonValue mid = "0", QJsonValue index = 0) {
        return QJsonObject{{"type", "ICECandidate"},
                           {"data", QJsonObject{{"sdp", sdp}, {"mid", mid}, {"mLineIndex", index}}}};
    };
    struct Case
    {
        char const* what;
        QJsonObject object;
        channel::CommandType type;
        // Holds the opposite of invalid(). Commands of an unknown type count as valid here, so a
        // receiver has to look at the type as well as the flag.
        bool valid;
    };
    // Most bad rows break one field: port 70000 is above 65535, component ids start at 1, and
    // "type" does not stand in for "typ". The line break row would otherwise add a second
    // attribute line to a description. The large remote control text is 614,400 characters against
    // a limit of 524,288 bytes.
    std::vector<Case> const cases = {
        {"host candidate", candidate(kCandidate), channel::ICECandidate, true},
        {"with a=", candidate("a=" + kCandidate), channel::ICECandidate, true},
        {"server reflexive, tcp",
         candidate("candidate:842163049 1 tcp 1677729535 203.0.113.9 9 typ srflx raddr 0.0.0.0 rport 0 tcptype "
                   "active"),
         channel::ICECandidate, true},
        {"mDNS address", candidate("candidate:2 1 udp 2113937151 4f1c2d3e-aa.local 50000 typ host"),
         channel::ICECandidate, true},
        {"empty", candidate(""), channel::ICECandidate, false},
        {"not a candidate", candidate("hello"), channel::ICECandidate, false},
        {"too few fields", candidate("candidate:1 1 udp 2015363327 192.168.1.20 51234"), channel::ICECandidate, false},
        {"port not a number", candidate("candidate:1 1 udp 1 10.0.0.1 port typ host"), channel::ICECandidate, false},
        {"port too large", candidate("candidate:1 1 udp 1 10.0.0.1 70000 typ host"), channel::ICECandidate, false},
        {"component 0", candidate("candidate:1 0 udp 1 10.0.0.1 5000 typ host"), channel::ICECandidate, false},
        {"transport of another kind", candidate("candidate:1 1 sctp 1 10.0.0.1 5000 typ host"), channel::ICECandidate,
         false},
        {"no typ", candidate("candidate:1 1 udp 1 10.0.0.1 5000 type host"), channel::ICECandidate, false},
        {"a line break inside", candidate(kCandidate + "\r\na=ice-pwd:x"), channel::ICECandidate, false},
        {"over 1 KiB", candidate(kCandidate + " x" + QString(1100, 'x')), channel::ICECandidate, false},
        {"sdp a number", candidate(5), channel::ICECandidate, false},
        {"mid with a space", candidate(kCandidate, "a b"), channel::ICECandidate, false},
        {"negative m-line index", candidate(kCandidate, "0", -1), channel::ICECandidate, false},
        {"no data", {{"type", "ICECandidate"}}, channel::ICECandidate, false},
        {"remote control", objectOf(R"({"type":"RemoteControl","data":{"data":"x"}})"), channel::RemoteControl, true},
        {"remote control, empty", objectOf(R"({"type":"RemoteControl","data":{"data":""}})"), channel::RemoteControl,
         false},
        {"remote control, no data", objectOf(R"({"type":"RemoteControl"})"), channel::RemoteControl, false},
        {"remote control over 512 KiB",
         {{"type", "RemoteControl"}, {"data", QJsonObject{{"data", QString(600 * 1024, 'x')}}}},
         channel::RemoteControl,
         false},
        {"constraints without optional", objectOf(R"({"type":"MediaConstraints","data":{}})"),
         channel::MediaConstraints, true},
        {"constraints without data", objectOf(R"({"type":"MediaConstraints"})"), channel::MediaConstraints, false},
        {"unknown type", objectOf(R"({"type":"Bye","data":{}})"), channel::Unknown, true},
        {"no type", objectOf(R"({"data":{}})"), channel::Unknown, true},
        {"type a number", objectOf(R"({"type":1,"data":{}})"), channel::Unknown, true},
        {"empty object", QJsonObject(), channel::Unknown, true},
    };
    for (Case const& c : cases) {
        auto command = parsed(c.object);
        EXPECT_EQ(command->type(), c.type) << c.what;
        EXPECT_EQ(!command->invalid(), c.valid) << c.what;
        // The type is tested first because the cast below is meaningful only for a candidate, and
        // the table mixes several command classes.
        if (command->type() == channel::ICECandidate && command->invalid())
            EXPECT_TRUE(static_cast<channel::ICECandidateCommand const&>(*command).sdp.isEmpty()) << c.what;
    }

    // A negative limit is raised to 0 on reading too, not just on writing, so a peer's -3 does not
    // reach the code that uses the limit. An ordinary value such as 30 passes unchanged.
    auto constraints = parsed(objectOf(R"({"type":"MediaConstraints","data":{"optional":{"fps_limit":-3}}})"));
    EXPECT_EQ(static_cast<channel::MediaConstraintsCommand const&>(*constraints).fpsLimit, 0);
    constraints = parsed(objectOf(R"({"type":"MediaConstraints","data":{"optional":{"fps_limit":30}}})"));
    EXPECT_EQ(static_cast<channel::MediaConstraintsCommand const&>(*constraints).fpsLimit, 30);
}

// A peer that floods the channel with candidates gets a few hundred through, and never a malformed one.
TEST(P2PCommandJson, APeersCandidatesAreBounded)
{
    channel::RemoteCandidateBudget budget;
    int taken = 0;
    for (int i = 0; i < 1000; ++i) {
        QString const line = QStringLiteral("candidate:%1 1 udp %2 10.0.%3.%4 %5 typ host")
                                 .arg(i)
                                 .arg(2000000000 - i)
                                 .arg(i / 250)
                                 .arg(i % 250)
                                 .arg(40000 + i);
        // Goes through JSON and back so that the budget is given a command as it would be
        // received, already checked by the parser.
        auto command = parsed(channel::ICECandidateCommand(QStringLiteral("0"), line, 0).toJSON());
        ASSERT_FALSE(command->invalid()) << line.toStdString();
        if (budget.take(static_cast<channel::ICECandidateCommand const&>(*command)))
            ++taken;
    }
    // The exact match shows that candidates are accepted right up to the limit, and the next line
    // that the refused ones did not raise the count.
    EXPECT_EQ(taken, channel::kMaxRemoteCandidates);
    EXPECT_EQ(budget.taken(), channel::kMaxRemoteCandidates);

    // A malformed candidate is refused whether it was built directly or came out of the parser,
    // and it uses up none of the budget: taken() stays 0.
    channel::RemoteCandidateBudget fresh;
    EXPECT_FALSE(fresh.take(channel::ICECandidateCommand(QStringLiteral("0"), QStringLiteral("junk"), 0)));
    auto invalid = parsed(objectOf(R"({"type":"ICECandidate","data":{"sdp":"junk"}})"));
    EXPECT_FALSE(fresh.take(static_cast<channel::ICECandidateCommand const&>(*invalid)));
    EXPECT_EQ(fresh.taken(), 0);
    // The budget was used up by the loop above, so accepting one more candidate proves that
    // reset() makes room again.
    budget.reset();
    EXPECT_TRUE(budget.take(channel::ICECandidateCommand(QStringLiteral("0"), kCandidate, 0)));
}
