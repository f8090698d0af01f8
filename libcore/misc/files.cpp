#include "libcore/misc/files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QResource>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core::misc {

namespace {

// QResource keeps isDir() to its subclasses; a folder of resources has no bytes to write out.
class ResourceEntry : public QResource
{
public:
    using QResource::isDir;
    using QResource::QResource;
};

void collectFiles(QString const& folder, bool recursive, bool nativeSeparators, QSet<QString>& visited,
                  QStringList& result)
{
    // A symbolic link may lead back into a folder being listed; every folder is listed once at most so that
    // such a loop ends and no file appears twice.
    QString const canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || visited.contains(canonical))
        return;
    visited.insert(canonical);

    QFileInfoList const entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (QFileInfo const& entry : entries) {
        QString const path = entry.absoluteFilePath();
        if (entry.isDir()) {
            if (recursive)
                collectFiles(path, recursive, nativeSeparators, visited, result);
        } else {
            result.append(nativeSeparators ? QDir::toNativeSeparators(path) : QDir::fromNativeSeparators(path));
        }
    }
}

} // namespace

bool createFolder(QString const& path)
{
    if (path.isEmpty())
        return false;
    QDir().mkpath(path);
    return QFileInfo(path).isDir();
}

void removeFileOrDirectory(QString const& path)
{
    QFileInfo const info(path);
    // A dangling link does not "exist" to QFileInfo, yet it is there to be removed.
    if (path.isEmpty() || (!info.exists() && !info.isSymLink()))
        return;

    if (info.isDir() && !info.isSymLink()) {
        // System lists the dangling links as well.
        QFileInfoList const entries = QDir(path).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::DirsFirst);
        for (QFileInfo const& entry : entries) {
            if (entry.isDir() && !entry.isSymLink())
                removeFileOrDirectory(entry.absoluteFilePath());
            else
                QFile::remove(entry.absoluteFilePath());
        }
        QDir().rmdir(path);
        return;
    }
    QFile::remove(path);
}

bool isFileExists(QString const& path)
{
    return QFile::exists(path);
}

QStringList filesInFolder(QString const& path, bool recursive, bool nativeSeparators)
{
    QFileInfo const info(path);
    if (info.isFile())
        return {path};
    QStringList result;
    if (info.isDir()) {
        QSet<QString> visited;
        collectFiles(path, recursive, nativeSeparators, visited, result);
    }
    return result;
}

bool saveResource(QString const& resourcePath, QString const& filePath)
{
    // The resource is looked at before the target is touched: a name that leads nowhere must not cost the user
    // the file that is already there.
    ResourceEntry const resource(resourcePath, QLocale());
    if (!resource.isValid() || resource.isDir())
        return false;

    createFolder(QFileInfo(filePath).absolutePath());
    // Written beside the target and renamed over it, so a failed write never leaves half a file behind.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray const bytes = resource.uncompressedData();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString generateUniquePath(QString const& folder, QString const& baseName, QString const& suffix)
{
    QDir const dir(folder);
    QStringList const names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QSet<QString> const taken(names.begin(), names.end());

    QString candidate = baseName + suffix;
    for (qint64 n = 1; taken.contains(candidate); ++n)
        candidate = baseName + QLatin1Char('_') + QString::number(n) + suffix;
    return dir.absolutePath() + QLatin1Char('/') + candidate;
}

bool isReservedFileCharacter(QChar c)
{
    switch (c.unicode()) {
    case '<':
    case '>':
    case ':':
    case '"':
    case '\\':
    case '/':
    case '|':
    case '?':
    case '*':
        return true;
    default:
        return false;
    }
}

QString removeReservedFileCharacters(QString const& name)
{
    QString result;
    result.reserve(name.size());
    for (QChar const c : name) {
        if (!isReservedFileCharacter(c))
            result.append(c);
    }
    // Without its separators a name can no longer climb out of its folder, but "." and ".." still name folders
    // on their own, and a leading dot hides the file from the folder listings the program reads its files back
    // with. So the leading dots go as well; a name of dots only becomes empty.
    int firstKept = 0;
    while (firstKept < result.size() && result.at(firstKept) == QLatin1Char('.'))
        ++firstKept;
    return result.mid(firstKept);
}

QString plainFileBaseName(QString const& pattern, QString const& fallback)
{
    // 255 bytes for a name, less what the "_123.mp4" that follows it may take.
    constexpr int kMaxBaseNameBytes = 255 - 16;
    QString kept;
    kept.reserve(pattern.size());
    for (QChar const c : pattern) {
        if (c.category() != QChar::Other_Control && !isReservedFileCharacter(c))
            kept.append(c);
    }
    // Dots and blanks around the name: a leading dot hides the file, and "." or ".." name folders.
    int first = 0;
    while (first < kept.size() && (kept.at(first) == QLatin1Char('.') || kept.at(first).isSpace()))
        ++first;
    kept = kept.mid(first).trimmed();
    while (kept.toUtf8().size() > kMaxBaseNameBytes) {
        kept.chop(kept.size() >= 2 && kept.at(kept.size() - 1).isLowSurrogate() ? 2 : 1);
        kept = kept.trimmed();
    }
    return kept.isEmpty() ? fallback : kept;
}

bool isQtResource(QString const& path)
{
    return path.startsWith(QLatin1Char(':')) || path.startsWith(QLatin1String("qrc:"));
}

namespace {

// The resolved folder an entry would lie in, and the resolved folder it must lie in; empty when either cannot be
// resolved or the entry's own name is not plain.
std::pair<QString, QString> resolvedFolders(QString const& path, QString const& folder)
{
    QFileInfo const file(path);
    QString const name = file.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    QString const parent = QFileInfo(file.absolutePath()).canonicalFilePath();
    QString const root = QFileInfo(folder).canonicalFilePath();
    if (parent.isEmpty() || root.isEmpty())
        return {};
    return {parent, root};
}

} // namespace

bool isInsideFolder(QString const& path, QString const& folder)
{
    auto const [parent, root] = resolvedFolders(path, folder);
    return !parent.isEmpty() && (parent == root || parent.startsWith(root + QLatin1Char('/')));
}

bool liesDirectlyIn(QString const& path, QString const& folder)
{
    auto const [parent, root] = resolvedFolders(path, folder);
    return !parent.isEmpty() && parent == root;
}

QByteArray readFile(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QByteArray readAtMost(QIODevice& device, qint64 limit)
{
    QByteArray data;
    if (limit <= 0)
        return data;
    // A file says how much it holds: that and one byte more are read at once, so that one that grew since is seen
    // to be longer. Whatever else the device gives comes a megabyte at a time.
    if (!device.isSequential()) {
        qint64 const left = device.size() - device.pos();
        if (left > 0)
            data = device.read(std::min(left + 1, limit));
    }
    constexpr qint64 chunk = qint64(1) << 20;
    while (data.size() < limit) {
        QByteArray const more = device.read(std::min(limit - data.size(), chunk));
        if (more.isEmpty())
            break;
        data += more;
    }
    return data;
}

bool isReadonly(QString const&)
{
    return false;
}

bool setReadonlyStatus(QString const&, bool)
{
    return true;
}

namespace {

// A descriptor closed when it goes.
struct Descriptor
{
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(Descriptor const&) = delete;
    Descriptor& operator=(Descriptor const&) = delete;
    int fd;
};

constexpr std::size_t copyBlock = std::size_t(1) << 20;

bool writeAll(int fd, char const* data, std::size_t size)
{
    while (size > 0) {
        ssize_t const written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

// The rest of the source from its position on, through a buffer.
bool copyByBlocks(int from, int to)
{
    std::unique_ptr<char[]> const buffer(new char[copyBlock]);
    for (;;) {
        ssize_t const read = ::read(from, buffer.get(), copyBlock);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return false;
        if (read == 0)
            return true;
        if (!writeAll(to, buffer.get(), std::size_t(read)))
            return false;
    }
}

bool copyDescriptors(int from, int to)
{
    for (;;) {
        ssize_t const copied = ::copy_file_range(from, nullptr, to, nullptr, copyBlock * 64, 0);
        if (copied > 0)
            continue;
        if (copied == 0)
            return true;
        if (errno == EINTR)
            continue;
        // Not offered between these two files (another file system, an old kernel): both offsets are where the
        // kernel left them, so the buffered copy goes on from there.
        if (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)
            return copyByBlocks(from, to);
        return false;
    }
}

} // namespace

bool copyFile(QString const& from, QString const& to)
{
    QByteArray const source = QFile::encodeName(from);
    QByteArray const target = QFile::encodeName(to);
    Descriptor const in(::open(source.constData(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0)
        return false;
    struct stat status = {};
    if (::fstat(in.fd, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    Descriptor const out(::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (out.fd < 0)
        return false;
    if (!copyDescriptors(in.fd, out.fd)) {
        ::unlink(target.constData());
        return false;
    }
    return true;
}

QString md5OfFile(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    std::unique_ptr<char[]> const buffer(new char[copyBlock]);
    for (;;) {
        qint64 const read = file.read(buffer.get(), qint64(copyBlock));
        if (read < 0)
            return QString();
        if (read == 0)
            break;
        hash.addData(buffer.get(), int(read));
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace core::misc
