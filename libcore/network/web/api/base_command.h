#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

namespace core::network {
class Manager;
}

namespace core::network::web::api {

// The outcome of a command; the status words of the answers map to them (parseStatus).
enum Error : int
{
    Success = 0,
    NetworkError = 1,
    AccessDenied = 2,
    InvalidCommand = 3,
    CyclicConnection = 4,
    ChannelExpired = 5,
    ErrorToken = 6,
    YoutubeError = 7,
    FacebookError = 8,
    TwitchError = 9,
    InvalidServerResponse = 10,
    NotAuthorized = 11,
};

// Which command an object is: selects the URL root of its request and how the client accepts it. The numbers are
// fixed (8 and 24 to 27 are not used).
enum CommandType : int
{
    Login = 1,
    SocialNetworkLogin = 2,
    SignUp = 3,
    UpdateAccountInfo = 4,
    Logout = 5,
    GetDevices = 6,
    GetAuthInviteQr = 7,
    CreateChannel = 9,
    GetSocialNetworkTokens = 10,
    GetStunHosts = 11,
    GetProfileUrl = 12,
    GetHMACToken = 13,
    GetStreamingTokens = 14,
    GetFacebookStreamInfo = 15,
    GetFacebookStreamDestinations = 16,
    GetYoutubeStreamInfo = 17,
    GetYouTubeVideoCategories = 18,
    UploadYoutubeThumbnail = 19,
    GetTwitchStreamInfo = 20,
    GetTwitchGameNameList = 21,
    GetTwitchServerList = 22,
    GetVBBackgrounds = 23,
    WebSocketAuth = 28,
    GetContactlist = 29,
    ContactlistCommon = 30,
    MessagesGet = 31,
    ResendActivationLink = 32,
    SendMessage = 33,
    ActionMessage = 34,
    CreateVideoCall = 35,
    EndVideoCall = 36,
    ShareContact = 37,
};

// The status word of an answer as an Error: an exact, case-sensitive match; any other word, the empty text
// included, is InvalidServerResponse.
Error parseStatus(QString const& status);

// The largest answer a command reads; a longer one ends the command with NetworkError.
constexpr qint64 kMaxAnswerBytes = qint64(16) << 20;
// How long a command may take from its start to the end of its answer, over the network layer's connect and
// stall time-outs: an answer that trickles in a byte at a time still ends the command, and the queue goes on.
constexpr int kAnswerDeadlineMs = 120000;

// One request to the web API. A concrete command writes its own "command" object (and "access_token") in
// generateRequestBody() and reads its answer's "data" in parseReplyData(); this frame adds the client block,
// posts the envelope to the root its type selects and turns the answer into error() and suberror().
//
// Commands live on the UI thread. They are handed to the web API client, which starts them one at a time; a
// command is run once. finished() comes once per run, after error, suberror and the parsed data are set and
// after the command stopped running.
class BaseCommand : public QObject
{
    Q_OBJECT

public:
    explicit BaseCommand(CommandType type);
    ~BaseCommand() override;

    CommandType type() const;

    // Posts the request; false, and nothing sent, while the command is running. A command whose URL is empty (no
    // web site is set) or not http/https ends at once with NetworkError, without any request.
    bool start(core::network::Manager* manager);

    bool isRunning() const;
    Error error() const;
    Error suberror() const;
    void setError(Error error);
    void setSuberror(Error error);

    // The serialised envelope, without the log record that requestPostData() writes.
    QByteArray requestData() const;
    // The body of the last answer (empty before one arrived, and after a transfer error).
    QByteArray replyData() const;

    void setUserData(QVariant const& data);
    QVariant userData() const;

    // Overridable for tests: the whole-answer deadline of this command, in milliseconds.
    void setAnswerDeadline(int milliseconds);

signals:
    void finished();

protected:
    // The command's part of the envelope: "command" and, where the command acts for the user, "access_token".
    virtual QJsonObject generateRequestBody() const;
    // The "data" of a successful answer (undefined when the answer has none).
    virtual void parseReplyData(QJsonValue const& data) = 0;
    // The "result" of a failed answer (undefined when the answer has none).
    virtual void parseErrorData(QJsonValue const& result);
    virtual void parseServerAnswer(QByteArray const& body);
    virtual QString requestUrl() const;
    virtual QString requestContentType() const;
    virtual QByteArray requestPostData() const;

    // The "command" member of an envelope: {"type": word} for a command without fields, else
    // {"type": word, "data": data}.
    static QJsonObject commandObject(QString const& word);
    static QJsonObject commandObject(QString const& word, QJsonObject const& data);

private slots:
    void onReplyFinished();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A command whose failed answers carry a message for the user and a link to more about it.
class BaseServiceCommand : public BaseCommand
{
    Q_OBJECT

public:
    explicit BaseServiceCommand(CommandType type);
    ~BaseServiceCommand() override;

    QString errorMessage() const;
    QString errorUrl() const;

protected:
    void parseErrorData(QJsonValue const& result) override;

private:
    QString m_errorMessage;
    QString m_errorUrl;
};

// The envelope's text: members in ascending order of their keys at every level, four spaces of indentation per
// level, UTF-8. (QJsonDocument indents by four spaces and keeps an object's keys sorted.)
QByteArray serializeEnvelope(QJsonObject const& envelope);

// The client block every envelope carries.
QJsonObject clientBlock();

// Registers Error and CommandType as meta types under their full names; done by the web API client.
void registerMetaTypes();

// A copy of a text with the values of the members that carry secrets ("access_token", "password", "token",
// "cookie", "hmac", ...) replaced by "***", for the log. Texts that are not JSON are given by their size only.
QString maskedForLog(QByteArray const& body);

} // namespace core::network::web::api

Q_DECLARE_METATYPE(core::network::web::api::Error)
Q_DECLARE_METATYPE(core::network::web::api::CommandType)
