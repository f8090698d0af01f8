/*
 * Takes an exclusive, non-blocking flock on a file named by a hash of the key, so that one process
 * at a time holds it. The constructor only works out the path; acquare() checks the folder, opens
 * the file and locks it, and release(), which the destructor also runs, undoes that. Impl carries
 * the state between them: while locked is true, fd is open and holds the lock, and a failed
 * acquare() leaves either heldByAnother set or a text in error.
 */
#include "ui/helpers/run_guard.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/storage_location.h"
#include "platform/cmio/runtime_folder.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace ui::helpers {

namespace {

constexpr vz::log::Channel moduleName = vz::log::Channel::App;
char const* const sourceFile = "ui/helpers/run_guard";

QString systemError(int error)
{
    return QStringLiteral("[%1] %2").arg(error).arg(QString::fromUtf8(std::strerror(error)));
}

// The lock must sit where no other user can hold it or plant a link at its name: the session's runtime folder,
// else a folder of this user's own under the temporary folder.
QString lockFolder()
{
    // An empty variable counts as unset. With /run/user/1000 the folder is /run/user/1000/vezmora;
    // without it, uid 1000 gets the name vezmora-1000 appended to the temporary location as it
    // stands.
    QByteArray const runtime = qgetenv("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() ? QString::fromUtf8(runtime) + QStringLiteral("/vezmora")
                              : core::misc::tempLocation() + QStringLiteral("vezmora-%1").arg(::getuid());
}

// Creates the folder when missing; empty when it is this user's alone, otherwise why not.
QString checkPrivateFolder(QString const& folder)
{
    try {
        // Failure arrives as an exception; only std::runtime_error and its subclasses become text
        // here.
        platform::cmio::ensurePrivateFolder(folder.toStdString());
    } catch (std::runtime_error const& failure) {
        return QString::fromStdString(failure.what());
    }
    return QString();
}

} // namespace

struct RunGuard::Impl
{
    QString key;
    QString lockFilePath;
    bool locked = false;
    int fd = -1;
    bool heldByAnother = false;
    QString error;

    void fail(char const* function, QString const& head, QString const& reason)
    {
        error = head + QStringLiteral(" \"") + lockFilePath + QStringLiteral("\" error: ") + reason;
        P7::LogWrapper(P7::Error, moduleName, __LINE__, sourceFile, function).textStream() << error;
    }
};

RunGuard::RunGuard(QString const& key) : impl_(std::make_unique<Impl>())
{
    impl_->key = key;
    // Hashing turns a key with any characters, slashes included, into a plain name of 40 hex
    // digits.
    QByteArray const digest =
        QCryptographicHash::hash(key.toUtf8() + QByteArrayLiteral("_lockfile"), QCryptographicHash::Sha1).toHex();
    impl_->lockFilePath = lockFolder() + QLatin1Char('/') + QString::fromLatin1(digest);
}

RunGuard::~RunGuard()
{
    release();
}

bool RunGuard::acquare()
{
    Impl& d = *impl_;
    if (d.locked)
        return true;
    d.heldByAnother = false;
    d.error.clear();

    QString const folderFailure = checkPrivateFolder(QFileInfo(d.lockFilePath).path());
    if (!folderFailure.isEmpty()) {
        d.fail("acquire", QStringLiteral("Can not open"), folderFailure);
        return false;
    }
    // Close-on-exec: a program started from here must not carry the lock on after this process ends.
    int const fd = ::open(d.lockFilePath.toUtf8().constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0700);
    if (fd == -1) {
        d.fail("acquire", QStringLiteral("Can not open"), systemError(errno));
        return false;
    }
    // Stored before the lock is tried, so that release() can close it when flock fails.
    d.fd = fd;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        d.locked = true;
        return true;
    }
    // Saved at once, since later calls may overwrite errno.
    int const error = errno;
    // With LOCK_NB this means that another open of the file has the lock: an expected outcome, so
    // it is not logged.
    if (error == EWOULDBLOCK)
        d.heldByAnother = true;
    else
        d.fail("acquire", QStringLiteral("Can not lock file"), systemError(error));
    release();
    return false;
}

// The file stays on disk: unlinking it could let one process hold the old file while another locks
// a new one of the same name.
void RunGuard::release()
{
    Impl& d = *impl_;
    if (d.locked) {
        if (::flock(d.fd, LOCK_UN) != 0) {
            d.fail("release", QStringLiteral("Can not unlock file"), systemError(errno));
            return;
        }
        d.locked = false;
    }
    if (d.fd != -1) {
        ::close(d.fd);
        d.fd = -1;
    }
}

bool RunGuard::heldByAnotherCopy() const
{
    return impl_->heldByAnother;
}

QString RunGuard::errorString() const
{
    return impl_->error;
}

QString RunGuard::lockFilePath() const
{
    return impl_->lockFilePath;
}

} // namespace ui::helpers
