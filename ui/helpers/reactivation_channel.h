#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace ui::helpers {

class RunGuard;

// How a second start of the program reaches the copy that holds the run guard's lock: a local socket beside the
// lock file, in the user's private runtime folder. The running copy listens; a second start sends one short request
// (show the window, or open a file) and ends. Only peers of this user are heard (their uid is checked on the socket
// itself), and a peer that sends anything but one request, too much, a file that is not an existing regular file, or
// nothing in time is dropped without effect.
class ReactivationChannel : public QObject
{
    Q_OBJECT

public:
    explicit ReactivationChannel(QObject* parent = nullptr);
    ~ReactivationChannel() override;

    // The socket beside the guard's lock file.
    static QString socketPathFor(RunGuard const& guard);

    // Listens at path; only the holder of the run guard's lock may call it, so a socket left there by a copy that
    // died is removed first. False, with errorString() saying why, when the folder is not this user's alone or the
    // socket cannot be made.
    bool listen(QString const& path);
    void close();
    bool isListening() const;
    QString errorString() const;

    // Peers of any other uid are ignored; this user's by default. Tests name another uid to stand for a peer of
    // another user.
    void setAllowedUid(unsigned int uid);

    // Asks the copy listening at path to show itself and waits up to timeoutMs for its answer. False when no copy
    // of this user took the request (nothing listens, the listener is another user's, or it did not answer).
    static bool requestActivation(QString const& path, int timeoutMs = 3000);
    // Asks the copy listening at path to open the file (a package the desktop handed to the second start); the
    // same answer as requestActivation. False, sending nothing, for a path longer than maximumPathBytes().
    static bool requestOpen(QString const& path, QString const& file, int timeoutMs = 3000);

    // What a request is on the wire and what the running copy answers; longer input is refused unread.
    static QByteArray requestMessage();
    static QByteArray answerMessage();
    // An open request is the prefix, the file's absolute path in UTF-8 and a line end.
    static QByteArray openMessagePrefix();
    static int maximumPathBytes();
    static int maximumMessageSize();

Q_SIGNALS:
    // A second start of this user asked for the window.
    void activationRequested();
    // A second start of this user asked to open a file: an absolute path of an existing regular file when it was
    // heard (anything else is dropped with the peer).
    void openRequested(QString path);

private:
    static bool send(QString const& path, QByteArray const& message, int timeoutMs);

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::helpers
