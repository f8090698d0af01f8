/*
 * Lets a second start of the program hand its request to the copy already running, over a local
 * socket next to the lock file. The running copy calls listen; accept filters the peers, read
 * collects bytes until they form a request, and a signal carries it to the interface. The second
 * start uses requestActivation or requestOpen, which both block in send until the answer comes or
 * the time is up. Both sides check the other's user and take the message texts from the same
 * functions, so a change there affects both.
 */
#include "ui/helpers/reactivation_channel.h"

#include "libcore/log/log_wrapper.h"
#include "platform/cmio/runtime_folder.h"
#include "ui/helpers/run_guard.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <stdexcept>

namespace ui::helpers {

namespace {

constexpr vz::log::Channel channelModule = vz::log::Channel::App;
char const* const channelSourceFile = "ui/helpers/reactivation_channel";

// A peer gets this long to send its request; one that keeps the socket open without doing so is dropped.
constexpr int kPeerTimeoutMs = 2000;
// More peers than this at once are turned away: nothing legitimate opens more than one.
constexpr int kMaximumPeers = 8;

// The uid of the process at the other end of a connected local socket; false when the system does not say.
bool peerUid(qintptr descriptor, uid_t& uid)
{
    // The kernel supplies these credentials, not the peer's message, so a peer can not simply
    // claim another uid.
    struct ucred credentials = {};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof(credentials))
        return false;
    uid = credentials.uid;
    return true;
}

// Turns the exception for an unsuitable folder into its text; an empty string means that the
// folder passed.
QString checkChannelFolder(QString const& folder)
{
    try {
        platform::cmio::ensurePrivateFolder(folder.toStdString());
    } catch (std::runtime_error const& failure) {
        return QString::fromStdString(failure.what());
    }
    return QString();
}

// Callers pass their own function name and line, since taken here they would name this helper.
void log(P7::TraceLevel level, char const* function, int line, QString const& text)
{
    P7::LogWrapper(level, channelModule, line, channelSourceFile, function).textStream() << text;
}

} // namespace

struct ReactivationChannel::Impl
{
    ReactivationChannel* owner = nullptr;
    QLocalServer server;
    QString path;
    QString error;
    // Used only for peers that connect to the server; send compares the listener with this
    // process's own uid instead.
    uid_t allowedUid = ::getuid();
    // Accepted sockets that still exist. One that was answered or dropped counts until the event
    // loop has deleted it.
    int peers = 0;

    void accept()
    {
        // Takes all waiting connections, as several may have queued up by the time this runs.
        while (QLocalSocket* peer = server.nextPendingConnection()) {
            uid_t uid = 0;
            // A peer whose uid can not be read is refused too. Root gets no exception: the uid has
            // to equal the allowed one.
            if (!peerUid(peer->socketDescriptor(), uid) || uid != allowedUid) {
                log(P7::Warning, "accept", __LINE__,
                    QStringLiteral("A peer of another user reached the activation socket; it is ignored"));
                peer->abort();
                peer->deleteLater();
                continue;
            }
            if (peers >= kMaximumPeers) {
                peer->abort();
                peer->deleteLater();
                continue;
            }
            ++peers;
            // The server as the context: its own connections are gone before it deletes the sockets it still owns.
            QObject::connect(peer, &QObject::destroyed, &server, [this] { --peers; });
            // The time counts from acceptance and is not extended by partial data. With the peer
            // as context, the call is dropped if the socket is deleted first.
            QTimer::singleShot(kPeerTimeoutMs, peer, [peer] {
                if (peer->property("answered").toBool())
                    return;
                log(P7::Warning, "accept", __LINE__,
                    QStringLiteral("A peer of the activation socket sent no request in time; it is dropped"));
                peer->abort();
                peer->deleteLater();
            });
            QObject::connect(peer, &QLocalSocket::readyRead, owner, [this, peer] { read(peer); });
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            // Data that came before readyRead was connected may not be signalled again, so it is
            // read here. This has to come last: read may close the socket, and the connection to
            // disconnected is what deletes it then.
            if (peer->bytesAvailable() > 0)
                read(peer);
        }
    }

    void drop(QLocalSocket* peer, int received)
    {
        log(P7::Warning, "read", __LINE__,
            QStringLiteral("The activation socket received %1 bytes that are no request; they are ignored")
                .arg(received));
        peer->abort();
        peer->deleteLater();
    }

    void answer(QLocalSocket* peer)
    {
        // Tells the timer above to leave this peer alone.
        peer->setProperty("answered", true);
        peer->write(answerMessage());
        peer->flush();
        // Closes once the pending bytes are written, where abort would discard them.
        peer->disconnectFromServer();
    }

    void read(QLocalSocket* peer)
    {
        QByteArray const request = requestMessage();
        QByteArray const open = openMessagePrefix();
        // Only as much as the longest acceptable request plus one byte is ever read: enough to tell an oversized
        // message from a request.
        QByteArray received = peer->property("received").toByteArray();
        // The property carries the bytes from one readyRead to the next, since a message may come
        // in pieces. With a maximum of 4110 the buffer never grows beyond 4111 bytes.
        received += peer->read(maximumMessageSize() + 1 - received.size());
        peer->setProperty("received", received);
        if (received == request) {
            // Answered before the signal is emitted, so the second start does not wait for
            // whatever the connected slots do.
            answer(peer);
            log(P7::Info, "read", __LINE__, QStringLiteral("A second start asked for the window"));
            emit owner->activationRequested();
            return;
        }
        bool const opening = received.startsWith(open);
        int const lineEnd = opening ? received.indexOf('\n', open.size()) : -1;
        if (opening && lineEnd < 0 && received.size() <= maximumMessageSize())
            return; // the rest of the path is still on its way
        // The newline has to be the last byte; anything after it makes the message invalid, and it
        // is dropped.
        if (opening && lineEnd == received.size() - 1) {
            QString const path = openedPath(received.mid(open.size(), lineEnd - open.size()));
            if (path.isEmpty()) {
                drop(peer, received.size());
                return;
            }
            answer(peer);
            log(P7::Info, "read", __LINE__, QStringLiteral("A second start asked to open \"%1\"").arg(path));
            emit owner->openRequested(path);
            return;
        }
        // "vezmora act" is the beginning of the activation request and waits for more, "vezmora
        // op" passes the next test instead, and "hello" fits neither and is dropped at once.
        if (!opening && received.size() < request.size() && request.startsWith(received))
            return; // the rest is still on its way
        if (!opening && received.size() < open.size() && open.startsWith(received))
            return;
        drop(peer, received.size());
    }

    // The path a peer names, when it is an absolute path of an existing regular file in valid UTF-8 without
    // control characters; empty otherwise.
    static QString openedPath(QByteArray const& bytes)
    {
        if (bytes.isEmpty())
            return QString();
        for (char const c : bytes) {
            // The cast matters where char is signed: bytes from 0x80 up, as in any non-ASCII name,
            // would be negative and count as control characters.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                return QString();
        }
        QString const path = QString::fromUtf8(bytes);
        // fromUtf8 puts a replacement character in place of invalid bytes, so converting back
        // gives different bytes exactly when the input was not valid.
        if (path.toUtf8() != bytes || !QFileInfo(path).isAbsolute())
            return QString();
        QFileInfo const file(path);
        // Both tests follow symbolic links: a link to a regular file passes and a dangling one
        // does not. The path returned is still that of the link.
        if (!file.exists() || !file.isFile())
            return QString();
        return file.absoluteFilePath();
    }
};

ReactivationChannel::ReactivationChannel(QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->owner = this;
    d->server.setMaxPendingConnections(kMaximumPeers);
    connect(&d->server, &QLocalServer::newConnection, this, [this] { d->accept(); });
}

ReactivationChannel::~ReactivationChannel()
{
    close();
}

QString ReactivationChannel::socketPathFor(RunGuard const& guard)
{
    // Derived from the lock file, so two starts that use the same lock find the same socket
    // without further agreement.
    return guard.lockFilePath() + QStringLiteral(".activate");
}

bool ReactivationChannel::listen(QString const& path)
{
    // Allows a second call with another path; the server can not listen twice.
    close();
    d->error.clear();
    // Checked before removeServer, which deletes what is at the path, so nothing is removed in a
    // folder that did not pass.
    QString const folderFailure = checkChannelFolder(QFileInfo(path).path());
    if (!folderFailure.isEmpty()) {
        d->error = folderFailure;
        log(P7::Error, "listen", __LINE__, QStringLiteral("Can not listen at \"%1\": %2").arg(path, d->error));
        return false;
    }
    // Only the lock holder gets here, so a socket file at the name was left by a copy that has ended.
    QLocalServer::removeServer(path);
    if (!d->server.listen(path)) {
        d->error = d->server.errorString();
        log(P7::Error, "listen", __LINE__, QStringLiteral("Can not listen at \"%1\": %2").arg(path, d->error));
        return false;
    }
    d->path = path;
    return true;
}

void ReactivationChannel::close()
{
    if (!d->server.isListening())
        return;
    // Only stops new connections; peers already accepted keep theirs until they are answered,
    // dropped or deleted with the server.
    d->server.close();
    d->path.clear();
}

bool ReactivationChannel::isListening() const
{
    return d->server.isListening();
}

QString ReactivationChannel::errorString() const
{
    return d->error;
}

void ReactivationChannel::setAllowedUid(unsigned int uid)
{
    d->allowedUid = uid_t(uid);
}

// Sends one message and waits for the answer, blocking the caller without an event loop. True
// means the full answer came back. False does not prove that nothing happened: the listener may
// have acted and its answer come too late.
bool ReactivationChannel::send(QString const& path, QByteArray const& message, int timeoutMs)
{
    QString const folderFailure = checkChannelFolder(QFileInfo(path).path());
    if (!folderFailure.isEmpty()) {
        log(P7::Warning, "requestActivation", __LINE__,
            QStringLiteral("The running copy is not asked to show itself: %1").arg(folderFailure));
        return false;
    }
    // One clock for the whole exchange: of 1000 ms, a connect that took 300 leaves 700 for the
    // rest.
    QElapsedTimer clock;
    clock.start();
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // The listener must be this user's too: the request tells it nothing, but its answer is believed.
    uid_t uid = 0;
    if (!peerUid(socket.socketDescriptor(), uid) || uid != ::getuid()) {
        log(P7::Warning, "requestActivation", __LINE__,
            QStringLiteral("The activation socket is held by another user; nothing is sent"));
        return false;
    }
    socket.write(message);
    // At least 1 ms, because Qt takes a negative timeout as waiting without limit.
    if (!socket.waitForBytesWritten(int(qMax<qint64>(1, timeoutMs - clock.elapsed()))))
        return false;
    QByteArray answer;
    while (answer.size() < answerMessage().size()) {
        qint64 const left = timeoutMs - clock.elapsed();
        // Buffered bytes are tested first, since waitForReadyRead waits for new data and would sit
        // out the time although the answer is already there.
        if (left <= 0 || (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(left))))
            break;
        answer += socket.read(answerMessage().size() - answer.size());
    }
    socket.abort();
    return answer == answerMessage();
}

bool ReactivationChannel::requestOpen(QString const& path, QString const& file, int timeoutMs)
{
    // Made absolute here because the running copy may have another working directory. The limit
    // below counts UTF-8 bytes, not characters.
    QByteArray const name = QFileInfo(file).absoluteFilePath().toUtf8();
    if (name.size() > maximumPathBytes()) {
        log(P7::Warning, "requestOpen", __LINE__, QStringLiteral("The path is too long to hand to the running copy"));
        return false;
    }
    return send(path, openMessagePrefix() + name + '\n', timeoutMs);
}

bool ReactivationChannel::requestActivation(QString const& path, int timeoutMs)
{
    return send(path, requestMessage(), timeoutMs);
}

QByteArray ReactivationChannel::openMessagePrefix()
{
    // The path follows the final space and a newline ends it. This prefix and the activation
    // request differ at their ninth byte, so neither can be mistaken for the beginning of the
    // other.
    return QByteArrayLiteral("vezmora open ");
}

int ReactivationChannel::maximumPathBytes()
{
    return 4096;
}

QByteArray ReactivationChannel::requestMessage()
{
    return QByteArrayLiteral("vezmora activate\n");
}

QByteArray ReactivationChannel::answerMessage()
{
    return QByteArrayLiteral("ok\n");
}

int ReactivationChannel::maximumMessageSize()
{
    // The open message decides: 13 bytes of prefix, 4096 of path and the newline make 4110,
    // against 17 for the activation request.
    return qMax(requestMessage().size(), openMessagePrefix().size() + maximumPathBytes() + 1);
}

} // namespace ui::helpers

#include "moc_reactivation_channel.cpp"
