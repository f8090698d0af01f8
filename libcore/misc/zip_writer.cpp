#include "libcore/misc/zip_writer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core::misc {

namespace {

// How much of a device is copied at a time.
constexpr qint64 copyChunkSize = qint64(1) << 20;
// Under this size an entry is stored when the writer chooses per entry: deflating it gains nothing.
constexpr qint64 autoCompressFloor = 64;

// A buffer that starts on a page boundary. The kernel copies file pages to and from it several times faster than to
// one that starts inside a page (as a plain allocation does): over 4 GiB that is seconds of processor time.
class PageAlignedBuffer
{
public:
    static constexpr size_t alignment = 4096;

    char* data() const { return bytes.get(); }
    size_t capacity() const { return allocated; }
    // Makes room for at least `size` bytes; what was in the buffer is lost.
    bool reserve(size_t size)
    {
        if (size <= allocated)
            return true;
        size_t const rounded = (size + alignment - 1) / alignment * alignment;
        bytes.reset(static_cast<char*>(std::aligned_alloc(alignment, rounded)));
        allocated = bytes ? rounded : 0;
        return bool(bytes);
    }
    void release()
    {
        bytes.reset();
        allocated = 0;
    }

private:
    struct Free
    {
        void operator()(char* p) const { std::free(p); }
    };
    std::unique_ptr<char, Free> bytes;
    size_t allocated = 0;
};

enum class Policy
{
    AlwaysCompress,
    NeverCompress,
    AutoCompress,
};

// The end record alone: libzip writes no archive without entries, and an empty package is still a package.
QByteArray emptyArchive()
{
    QByteArray bytes(22, '\0');
    bytes[0] = 'P';
    bytes[1] = 'K';
    bytes[2] = 5;
    bytes[3] = 6;
    return bytes;
}

// The bytes of a file from start, exactly length of them, for libzip to read when the archive is written. A file that
// has become shorter by then is a read error, which fails the archive, rather than an entry cut short.
struct FileRange
{
    QByteArray path;
    qint64 start = 0;
    qint64 length = 0;
    qint64 done = 0;
    int fd = -1;
    zip_error_t error;
    // libzip asks for 8 KiB at a time; the file is read a chunk at a time and handed out from here.
    PageAlignedBuffer buffer;
    size_t buffered = 0;
    size_t handedOut = 0;

    static zip_int64_t callback(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t command)
    {
        auto* range = static_cast<FileRange*>(userdata);
        switch (command) {
        case ZIP_SOURCE_OPEN:
            range->done = 0;
            range->buffered = range->handedOut = 0;
            range->fd = ::open(range->path.constData(), O_RDONLY | O_CLOEXEC);
            if (range->fd < 0) {
                zip_error_set(&range->error, ZIP_ER_OPEN, errno);
                return -1;
            }
            return 0;
        case ZIP_SOURCE_READ: {
            if (range->handedOut == range->buffered) {
                qint64 const wanted = std::min<qint64>(copyChunkSize, range->length - range->done);
                if (wanted == 0)
                    return 0;
                if (!range->buffer.reserve(size_t(copyChunkSize))) {
                    zip_error_set(&range->error, ZIP_ER_MEMORY, 0);
                    return -1;
                }
                ssize_t const got =
                    ::pread(range->fd, range->buffer.data(), size_t(wanted), off_t(range->start + range->done));
                if (got <= 0) {
                    zip_error_set(&range->error, ZIP_ER_READ, got < 0 ? errno : 0);
                    return -1;
                }
                range->done += got;
                range->buffered = size_t(got);
                range->handedOut = 0;
            }
            size_t const n = std::min<size_t>(size_t(len), range->buffered - range->handedOut);
            std::memcpy(data, range->buffer.data() + range->handedOut, n);
            range->handedOut += n;
            return zip_int64_t(n);
        }
        case ZIP_SOURCE_CLOSE:
            if (range->fd >= 0)
                ::close(range->fd);
            range->fd = -1;
            range->buffer.release();
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &range->error);
            if (!stat)
                return -1;
            zip_stat_init(stat);
            stat->size = zip_uint64_t(range->length);
            stat->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&range->error, data, len);
        case ZIP_SOURCE_FREE:
            if (range->fd >= 0)
                ::close(range->fd);
            zip_error_fini(&range->error);
            delete range;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&range->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    // Null when libzip could not make the source; the range is then freed here.
    static zip_source_t* source(zip_t* zip, QString const& path, qint64 start, qint64 length)
    {
        auto* range = new FileRange;
        range->path = QFile::encodeName(path);
        range->start = start;
        range->length = length;
        zip_error_init(&range->error);
        zip_source_t* made = zip_source_function(zip, &FileRange::callback, range);
        if (!made) {
            zip_error_fini(&range->error);
            delete range;
        }
        return made;
    }
};

// The archive's own file, for libzip to write at close. libzip's file source hands each few KiB to its own write; here
// they are gathered and written a chunk at a time into a file beside the archive, which takes the archive's name when
// libzip commits it, with the permissions of the file the constructor made.
struct ArchiveOutput
{
    QByteArray path;
    QByteArray temporaryPath;
    int fd = -1;
    qint64 position = 0;
    qint64 end = 0;
    // What libzip gave since the last write, at most a chunk of it.
    PageAlignedBuffer pending;
    size_t pendingSize = 0;
    qint64 pendingAt = 0;
    zip_error_t error;

    // What a command answers when it failed.
    zip_int64_t fail(int code, int system = 0)
    {
        zip_error_set(&error, code, system);
        return -1;
    }

    bool flush()
    {
        size_t written = 0;
        while (written < pendingSize) {
            ssize_t const n =
                ::pwrite(fd, pending.data() + written, pendingSize - written, off_t(pendingAt + qint64(written)));
            if (n <= 0) {
                fail(ZIP_ER_WRITE, n < 0 ? errno : ENOSPC);
                return false;
            }
            written += size_t(n);
        }
        pendingSize = 0;
        return true;
    }

    void dropTemporary()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        if (!temporaryPath.isEmpty())
            ::unlink(temporaryPath.constData());
        temporaryPath.clear();
        pending.release();
        pendingSize = 0;
    }

    static zip_int64_t callback(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t command)
    {
        auto* out = static_cast<ArchiveOutput*>(userdata);
        switch (command) {
        // The archive is made anew: the file there is never read.
        case ZIP_SOURCE_OPEN:
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_READ:
        case ZIP_SOURCE_TELL:
            return 0;
        case ZIP_SOURCE_SEEK:
            return zip_source_seek_compute_offset(0, 0, data, len, &out->error) < 0 ? -1 : 0;
        case ZIP_SOURCE_STAT: {
            auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &out->error);
            if (!stat)
                return -1;
            zip_stat_init(stat);
            stat->size = 0;
            stat->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_BEGIN_WRITE: {
            QByteArray name = out->path + ".XXXXXX";
            int const fd = ::mkostemp(name.data(), O_CLOEXEC);
            if (fd < 0)
                return out->fail(ZIP_ER_TMPOPEN, errno);
            out->fd = fd;
            out->temporaryPath = name;
            out->position = out->end = 0;
            out->pendingSize = 0;
            if (!out->pending.reserve(size_t(copyChunkSize)))
                return out->fail(ZIP_ER_MEMORY);
            return 0;
        }
        case ZIP_SOURCE_WRITE: {
            if (out->pending.capacity() == 0 && !out->pending.reserve(size_t(copyChunkSize)))
                return out->fail(ZIP_ER_MEMORY);
            auto const* bytes = static_cast<char const*>(data);
            // Gathered a chunk at a time; a piece larger than the room left fills it, is written, and so on.
            for (zip_uint64_t taken = 0; taken < len;) {
                if (out->pendingSize == 0)
                    out->pendingAt = out->position;
                size_t const n = std::min<size_t>(size_t(len - taken), out->pending.capacity() - out->pendingSize);
                std::memcpy(out->pending.data() + out->pendingSize, bytes + taken, n);
                out->pendingSize += n;
                out->position += qint64(n);
                out->end = std::max(out->end, out->position);
                taken += n;
                if (out->pendingSize == out->pending.capacity() && !out->flush())
                    return -1;
            }
            return zip_int64_t(len);
        }
        case ZIP_SOURCE_SEEK_WRITE: {
            auto* seek = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, len, &out->error);
            if (!seek || !out->flush())
                return -1;
            qint64 const base = seek->whence == SEEK_SET ? 0 : seek->whence == SEEK_CUR ? out->position : out->end;
            if (base + seek->offset < 0)
                return out->fail(ZIP_ER_INVAL);
            out->position = base + seek->offset;
            return 0;
        }
        case ZIP_SOURCE_TELL_WRITE:
            return out->position;
        case ZIP_SOURCE_COMMIT_WRITE: {
            if (!out->flush())
                return -1;
            struct stat made;
            if (::stat(out->path.constData(), &made) == 0)
                ::fchmod(out->fd, made.st_mode & 07777);
            if (::close(out->fd) != 0) {
                out->fd = -1;
                return out->fail(ZIP_ER_CLOSE, errno);
            }
            out->fd = -1;
            if (::rename(out->temporaryPath.constData(), out->path.constData()) != 0)
                return out->fail(ZIP_ER_RENAME, errno);
            out->temporaryPath.clear();
            return 0;
        }
        case ZIP_SOURCE_ROLLBACK_WRITE:
            out->dropTemporary();
            return 0;
        case ZIP_SOURCE_REMOVE:
            if (::unlink(out->path.constData()) != 0 && errno != ENOENT)
                return out->fail(ZIP_ER_REMOVE, errno);
            return 0;
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&out->error, data, len);
        case ZIP_SOURCE_FREE:
            out->dropTemporary();
            zip_error_fini(&out->error);
            delete out;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE,
                ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_REMOVE,
                ZIP_SOURCE_SUPPORTS, -1);
        default:
            return out->fail(ZIP_ER_OPNOTSUPP);
        }
    }

    // Null when the archive cannot be opened for writing.
    static zip_t* open(QString const& path)
    {
        auto* out = new ArchiveOutput;
        out->path = QFile::encodeName(path);
        zip_error_init(&out->error);
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_function_create(&ArchiveOutput::callback, out, &error);
        zip_t* zip = nullptr;
        if (!source) {
            zip_error_fini(&out->error);
            delete out;
        } else {
            zip = zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error);
            if (!zip)
                zip_source_free(source);
        }
        zip_error_fini(&error);
        return zip;
    }
};

} // namespace

struct ZipWriter::Impl
{
    QString path;
    zip_t* zip = nullptr;
    bool closed = false;
    bool closedWell = true;
    Policy policy = Policy::AlwaysCompress;
    int entryCount = 0;
    // libzip reads every entry's bytes when the archive is closed: the byte arrays given are held until then (shared,
    // not copied), and what devices gave is kept in a spool file beside the archive.
    std::vector<QByteArray> held;
    std::unique_ptr<QTemporaryFile> spool;

    ~Impl()
    {
        if (zip)
            zip_discard(zip);
    }

    // Adds the source under the name with the policy's method; the source is freed when it cannot be added. libzip
    // refuses a name the archive has already: one name stands for one entry.
    bool add(QString const& name, zip_source_t* source, qint64 size)
    {
        if (!source)
            return false;
        zip_int64_t const index = zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return false;
        }
        bool const deflate =
            policy == Policy::AlwaysCompress || (policy == Policy::AutoCompress && size >= autoCompressFloor);
        // A plain file for its owner alone, as QZipWriter, which wrote our earlier archives, marked every entry.
        zip_uint32_t const attributes = zip_uint32_t(0100600) << 16;
        if (zip_set_file_compression(zip, zip_uint64_t(index), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0 ||
            zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, attributes) != 0) {
            zip_delete(zip, zip_uint64_t(index));
            return false;
        }
        ++entryCount;
        return true;
    }

    // The archive's name as the entry gets it, or an empty one when it cannot be added (libzip would take an empty
    // name).
    QString entryName(QString const& name) const
    {
        QString const cleaned = QDir::fromNativeSeparators(name);
        return closed || cleaned.isEmpty() ? QString() : cleaned;
    }

    zip_source_t* emptySource() { return zip_source_buffer(zip, nullptr, 0, 0); }
};

ZipWriter::ZipWriter(QString const& filePath) : d(std::make_unique<Impl>())
{
    d->path = filePath;
    // Made (or emptied) now, so that a place where no file can be written is known at once; libzip writes the
    // archive into a file of its own beside it when it is closed and gives it this name.
    QFile file(filePath);
    if (filePath.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("Can't create zip file.");
    file.close();
    d->zip = ArchiveOutput::open(filePath);
    if (!d->zip)
        throw std::runtime_error("Can't create zip file.");
}

ZipWriter::~ZipWriter()
{
    closeZip();
}

bool ZipWriter::addEntry(QString const& name, QByteArray const& contents)
{
    QString const entry = d->entryName(name);
    if (entry.isEmpty())
        return false;
    if (contents.isEmpty())
        return d->add(entry, d->emptySource(), 0);
    d->held.push_back(contents);
    QByteArray const& bytes = d->held.back();
    if (d->add(entry, zip_source_buffer(d->zip, bytes.constData(), zip_uint64_t(bytes.size()), 0), bytes.size()))
        return true;
    d->held.pop_back();
    return false;
}

bool ZipWriter::addEntry(QString const& name, QIODevice* device)
{
    QString const entry = d->entryName(name);
    if (!device || entry.isEmpty())
        return false;
    // A device that cannot be read is refused before anything is taken from it; one opened here is closed again.
    bool const openedHere = !device->isOpen();
    if (openedHere && !device->open(QIODevice::ReadOnly))
        return false;
    struct CloseAfter
    {
        QIODevice* device;
        bool close;
        ~CloseAfter()
        {
            if (close)
                device->close();
        }
    } const closeAfter{device, openedHere};
    if (!device->isReadable())
        return false;

    if (!d->spool) {
        d->spool = std::make_unique<QTemporaryFile>(d->path + QStringLiteral(".XXXXXX.spool"));
        if (!d->spool->open()) {
            d->spool.reset();
            return false;
        }
    }
    QTemporaryFile& spool = *d->spool;
    qint64 const start = spool.size();
    // What a failed copy left is cut off again, so that the spool holds only what entries point at.
    auto const undo = [&spool, start]() {
        spool.resize(start);
        spool.seek(start);
        return false;
    };
    if (!spool.seek(start))
        return undo();
    for (;;) {
        QByteArray const chunk = device->read(copyChunkSize);
        if (!chunk.isEmpty()) {
            if (spool.write(chunk) != chunk.size())
                return undo();
            continue;
        }
        if (device->atEnd())
            break;
        // A file or buffer that gives nothing before its end could not be read; a stream ends when it closes.
        if (!device->isSequential())
            return undo();
        if (!device->waitForReadyRead(-1))
            break;
    }
    if (!spool.flush())
        return undo();
    qint64 const length = spool.size() - start;
    if (length == 0)
        return d->add(entry, d->emptySource(), 0);
    return d->add(entry, FileRange::source(d->zip, spool.fileName(), start, length), length) || undo();
}

bool ZipWriter::addEntry(QString const& name, QString const& filePath)
{
    QString const entry = d->entryName(name);
    if (entry.isEmpty())
        return false;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // What is not a file on disk (a pipe, a Qt resource) cannot be read again at the close: it goes in now.
    if (file.isSequential() || !QFileInfo(file).isNativePath())
        return addEntry(name, &file);
    qint64 const size = file.size();
    if (size == 0)
        return d->add(entry, d->emptySource(), 0);
    // Read when the archive is closed, the size it has now: a file that is shorter by then fails closeZip().
    return d->add(entry, FileRange::source(d->zip, filePath, 0, size), size);
}

void ZipWriter::setCompressionEnabled(bool enabled)
{
    d->policy = enabled ? Policy::AutoCompress : Policy::NeverCompress;
}

bool ZipWriter::isOpen() const
{
    return d->zip && !d->closed;
}

bool ZipWriter::closeZip()
{
    if (d->closed)
        return d->closedWell;
    d->closed = true;
    if (d->entryCount == 0) {
        zip_discard(d->zip);
        d->zip = nullptr;
        QFile file(d->path);
        QByteArray const bytes = emptyArchive();
        d->closedWell =
            file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
    } else {
        d->closedWell = zip_close(d->zip) == 0;
        if (d->closedWell)
            d->zip = nullptr;
    }
    // libzip has read every entry by now, or will not any more.
    d->held.clear();
    d->spool.reset();
    return d->closedWell;
}

} // namespace core::misc
