#include "libcore/misc/zip_reader.h"

#include "libcore/log/log_wrapper.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegExp>
#include <QSet>
#include <QTemporaryFile>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace core::misc {

namespace {

constexpr quint32 directoryRecordSignature = 0x02014b50;
constexpr quint32 endRecordSignature = 0x06054b50;
constexpr quint32 zip64LocatorSignature = 0x07064b50;
constexpr quint32 zip64EndRecordSignature = 0x06064b50;
constexpr qint64 localHeaderSize = 30;
constexpr qint64 directoryRecordSize = 46;
constexpr qint64 endRecordSize = 22;
constexpr qint64 zip64LocatorSize = 20;
constexpr qint64 zip64EndRecordSize = 56;
// The ZIP64 extra field of a directory record: the 64-bit values of the fields that hold the escapes below.
constexpr quint16 zip64ExtraTag = 0x0001;
constexpr quint16 escape16 = 0xffff;
constexpr quint32 escape32 = 0xffffffffu;
constexpr qint64 maxCommentSize = 0xffff;
// What one step of reading or inflating holds, whatever the entry's size.
constexpr qint64 extractChunkSize = 64 * 1024;

constexpr quint16 methodStored = 0;
constexpr quint16 methodDeflated = 8;
constexpr quint16 flagEncrypted = 0x0001;
constexpr quint16 flagUtf8 = 0x0800;

bool startsLikeZip(QByteArray const& head)
{
    return head.size() >= 2 && head.at(0) == 'P' && head.at(1) == 'K';
}

quint16 readU16(char const* p)
{
    auto const* u = reinterpret_cast<unsigned char const*>(p);
    return quint16(u[0] | (u[1] << 8));
}

quint32 readU32(char const* p)
{
    auto const* u = reinterpret_cast<unsigned char const*>(p);
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}

quint64 readU64(char const* p)
{
    return quint64(readU32(p)) | (quint64(readU32(p + 4)) << 32);
}

// One record of the central directory, as far as reading the entry needs it.
struct DirectoryEntry
{
    QByteArray rawName;
    QString name;
    quint16 flags = 0;
    quint16 method = 0;
    quint32 crc = 0;
    qint64 compressedSize = 0;
    qint64 size = 0;
    qint64 localHeaderOffset = 0;
};

[[noreturn]] void refuseDamagedDirectory()
{
    throw std::runtime_error("The zip directory is damaged.");
}

std::string tooLargeText(qint64 limit)
{
    return "The zip archive inflates to more than " + std::to_string(limit) + " bytes.";
}

[[noreturn]] void refuseSplit()
{
    throw std::runtime_error("Split zip archives are not supported.");
}

// The ZIP64 extra field of a directory record gives, in this order, the values of those fields that hold the escape:
// the inflated size, the compressed size, the offset of the local header and the disk. False when the record has
// no such field or the field is too short for the escapes it must replace.
bool readZip64Extra(char const* extra, qint64 length, quint64* size, quint64* compressedSize, quint64* offset,
                    quint32* disk)
{
    for (qint64 pos = 0; pos + 4 <= length;) {
        quint16 const tag = readU16(extra + pos);
        qint64 const fieldLength = readU16(extra + pos + 2);
        if (pos + 4 + fieldLength > length)
            return false;
        if (tag != zip64ExtraTag) {
            pos += 4 + fieldLength;
            continue;
        }
        char const* value = extra + pos + 4;
        qint64 left = fieldLength;
        for (quint64* field : {size, compressedSize, offset}) {
            if (*field != escape32)
                continue;
            if (left < 8)
                return false;
            *field = readU64(value);
            value += 8;
            left -= 8;
        }
        if (*disk == escape16) {
            if (left < 4)
                return false;
            *disk = readU32(value);
        }
        return true;
    }
    return false;
}

// Why libzip did not give an entry's bytes.
QString libzipReason(zip_error_t* error)
{
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_CRC:
        return QStringLiteral("CRC mismatch");
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        return QStringLiteral("does not inflate (%1)").arg(QString::fromUtf8(zip_error_strerror(error)));
    default:
        return QStringLiteral("unreadable data (%1)").arg(QString::fromUtf8(zip_error_strerror(error)));
    }
}

// Closes an entry libzip opened on every way out; the archive's lock is taken for it.
struct OpenEntry
{
    zip_file_t* file = nullptr;
    std::mutex* mutex = nullptr;

    ~OpenEntry()
    {
        if (file) {
            std::lock_guard<std::mutex> lock(*mutex);
            zip_fclose(file);
        }
    }
};

} // namespace

struct ZipReader::Impl
{
    using Sink = std::function<bool(char const*, qint64)>;

    // One of the two is the archive. The file is read here only while the directory is checked.
    QByteArray data;
    std::unique_ptr<QFile> file;
    qint64 size = 0;
    // libzip's view of the same bytes, through which entries are read; a libzip archive is for one thread at a time.
    zip_t* archive = nullptr;
    mutable std::mutex archiveMutex;
    // An end record was found; bytes without one have no entries and libzip is not asked.
    bool hasDirectory = false;

    ~Impl()
    {
        if (archive)
            zip_discard(archive);
    }

    ZipLimits limits;
    // What the whole archive may inflate to: the cap, or less where the archive's ratio bounds it.
    qint64 allowedTotal = maxZipInflatedTotal;

    std::vector<DirectoryEntry> entries;
    // The first entry of each name, as a name lookup has always found it.
    QHash<QString, int> byName;

    bool readAt(qint64 offset, char* out, qint64 length) const
    {
        if (offset < 0 || length < 0 || offset > size || length > size - offset)
            return false;
        if (!file) {
            std::memcpy(out, data.constData() + offset, size_t(length));
            return true;
        }
        if (!file->seek(offset))
            return false;
        qint64 done = 0;
        while (done < length) {
            qint64 const n = file->read(out + done, length - done);
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }

    QByteArray readAt(qint64 offset, qint64 length) const
    {
        QByteArray bytes(int(length), Qt::Uninitialized);
        return readAt(offset, bytes.data(), length) ? bytes : QByteArray();
    }

    void readDirectory();
    // Opens libzip on the archive and refuses it unless libzip reads the directory as readDirectory() did.
    void openWithLibzip();
    ZipExtractResult check(DirectoryEntry const& entry) const;
    // overran, when given, tells whether the entry was stopped for inflating beyond its declared size.
    ZipExtractResult extract(int index, Sink const& sink, bool* overran = nullptr) const;
    ZipExtractResult extractAll(QString const& folder, ZipExtractOptions const& options) const;
};

// Our own reading of the directory, before libzip's: libzip hands out neither where an entry's data lies, which the
// overlap check needs, nor whether records hide behind the count, and it reads names and counts more leniently.
void ZipReader::Impl::readDirectory()
{
    if (size < endRecordSize)
        return;
    qint64 const tailStart = qMax<qint64>(0, size - endRecordSize - maxCommentSize);
    QByteArray const tail = readAt(tailStart, size - tailStart);
    if (tail.isEmpty())
        return;
    int endRecord = -1;
    for (int i = tail.size() - int(endRecordSize); i >= 0; --i) {
        if (readU32(tail.constData() + i) == endRecordSignature) {
            endRecord = i;
            break;
        }
    }
    // Bytes that start like an archive without being one have always read as an archive without entries.
    if (endRecord < 0)
        return;
    qint64 const endOffset = tailStart + endRecord;
    char const* end = tail.constData() + endRecord;
    hasDirectory = true;

    quint64 disk = readU16(end + 4);
    quint64 directoryDisk = readU16(end + 6);
    quint64 countOnDisk = readU16(end + 8);
    quint64 count = readU16(end + 10);
    quint64 directorySize = readU32(end + 12);
    quint64 directoryOffset = readU32(end + 16);
    // Where the records must end: the end record, or the ZIP64 end record in front of it.
    qint64 directoryEnd = endOffset;

    // A ZIP64 locator right in front of the end record points at the ZIP64 end record, whose values stand for the
    // classic ones. Without a locator, 0xFFFF and 0xFFFFFFFF are values like any other: QZipWriter wrote 65,535
    // entries so. A count that a writer without ZIP64 let wrap shows as records beyond it, refused below.
    char locator[zip64LocatorSize];
    if (endOffset >= zip64LocatorSize && readAt(endOffset - zip64LocatorSize, locator, zip64LocatorSize) &&
        readU32(locator) == zip64LocatorSignature) {
        qint64 const locatorOffset = endOffset - zip64LocatorSize;
        quint64 const recordOffset = readU64(locator + 8);
        if (readU32(locator + 4) != 0 || readU32(locator + 16) > 1)
            refuseSplit();
        char record[zip64EndRecordSize];
        if (recordOffset > quint64(locatorOffset - zip64EndRecordSize) ||
            !readAt(qint64(recordOffset), record, zip64EndRecordSize) || readU32(record) != zip64EndRecordSignature)
            refuseDamagedDirectory();
        // The record's own length, beyond its first 12 bytes, reaches the locator: nothing hides between them.
        if (readU64(record + 4) != quint64(locatorOffset) - recordOffset - 12)
            refuseDamagedDirectory();
        quint64 const values[] = {readU32(record + 16), readU32(record + 20), readU64(record + 24),
                                  readU64(record + 32), readU64(record + 40), readU64(record + 48)};
        quint64 const classic[] = {disk, directoryDisk, countOnDisk, count, directorySize, directoryOffset};
        quint64 const escapes[] = {escape16, escape16, escape16, escape16, escape32, escape32};
        // A classic value is the escape or the same value: two readers of the archive must not find two answers.
        for (size_t i = 0; i < std::size(values); ++i) {
            if (classic[i] != escapes[i] && classic[i] != values[i])
                refuseDamagedDirectory();
        }
        disk = values[0];
        directoryDisk = values[1];
        countOnDisk = values[2];
        count = values[3];
        directorySize = values[4];
        directoryOffset = values[5];
        directoryEnd = qint64(recordOffset);
    }
    if (disk != 0 || directoryDisk != 0 || countOnDisk != count)
        refuseSplit();
    if (count > quint64(maxZipEntries))
        throw std::runtime_error("The zip archive has more than " + std::to_string(maxZipEntries) + " entries.");
    if (directoryOffset > quint64(directoryEnd) || directorySize > quint64(directoryEnd) - directoryOffset)
        refuseDamagedDirectory();
    // Up to the end record, not only the declared size: records hidden behind a short size are found too.
    qint64 const directoryLength = directoryEnd - qint64(directoryOffset);
    if (directoryLength > maxZipDirectorySize)
        refuseDamagedDirectory();
    QByteArray const directory = readAt(qint64(directoryOffset), directoryLength);
    if (directory.size() != directoryLength)
        refuseDamagedDirectory();

    entries.reserve(size_t(count));
    byName.reserve(int(count));
    qint64 total = 0;
    qint64 compressedTotal = 0;
    qint64 pos = 0;
    for (quint64 n = 0; n < count; ++n) {
        if (pos + directoryRecordSize > directory.size())
            refuseDamagedDirectory();
        char const* record = directory.constData() + pos;
        if (readU32(record) != directoryRecordSignature)
            refuseDamagedDirectory();
        DirectoryEntry entry;
        entry.flags = readU16(record + 8);
        entry.method = readU16(record + 10);
        entry.crc = readU32(record + 16);
        qint64 const nameLength = readU16(record + 28);
        qint64 const extraLength = readU16(record + 30);
        qint64 const recordLength = directoryRecordSize + nameLength + extraLength + readU16(record + 32);
        if (pos + recordLength > directory.size())
            refuseDamagedDirectory();
        quint64 compressedSize = readU32(record + 20);
        quint64 entrySize = readU32(record + 24);
        quint64 localOffset = readU32(record + 42);
        quint32 startDisk = readU16(record + 34);
        if ((compressedSize == escape32 || entrySize == escape32 || localOffset == escape32 || startDisk == escape16) &&
            !readZip64Extra(record + directoryRecordSize + nameLength, extraLength, &entrySize, &compressedSize,
                            &localOffset, &startDisk))
            refuseDamagedDirectory();
        if (startDisk != 0)
            refuseSplit();
        // Data that cannot lie inside the archive; beside keeping the sums below in range, the overlap check would
        // refuse it too.
        if (compressedSize > quint64(size) || localOffset > quint64(size))
            refuseDamagedDirectory();
        if (entrySize > quint64(limits.maxInflatedTotal - total))
            throw std::runtime_error(tooLargeText(limits.maxInflatedTotal));
        entry.compressedSize = qint64(compressedSize);
        entry.size = qint64(entrySize);
        entry.localHeaderOffset = qint64(localOffset);
        entry.rawName = QByteArray(record + directoryRecordSize, int(nameLength));
        entry.name =
            (entry.flags & flagUtf8) ? QString::fromUtf8(entry.rawName) : QString::fromLocal8Bit(entry.rawName);
        total += entry.size;
        compressedTotal += entry.compressedSize;
        if (!byName.contains(entry.name))
            byName.insert(entry.name, int(entries.size()));
        entries.push_back(std::move(entry));
        pos += recordLength;
    }
    if (pos + 4 <= directory.size() && readU32(directory.constData() + pos) == directoryRecordSignature)
        throw std::runtime_error("The zip directory holds more entries than its end record counts.");

    // Every entry counts, the small ones too: a thousand entries of a megabyte each pass any bound on one entry.
    allowedTotal = limits.maxInflatedTotal;
    if (limits.maxTotalRatio > 0) {
        qint64 const byRatio = std::max(zipTotalRatioFloor, compressedTotal * limits.maxTotalRatio);
        allowedTotal = std::min(allowedTotal, byRatio);
        if (total > allowedTotal)
            throw std::runtime_error(tooLargeText(allowedTotal));
    }

    // Each entry's header and data must lie before the next one's and before the directory: entries that share
    // their data would multiply what a small archive inflates to.
    std::vector<std::pair<qint64, qint64>> spans;
    spans.reserve(entries.size());
    for (DirectoryEntry const& entry : entries)
        spans.emplace_back(entry.localHeaderOffset, entry.localHeaderOffset + localHeaderSize + entry.compressedSize);
    std::sort(spans.begin(), spans.end());
    for (size_t i = 0; i < spans.size(); ++i) {
        qint64 const limit = i + 1 < spans.size() ? spans[i + 1].first : qint64(directoryOffset);
        if (spans[i].second > limit)
            throw std::runtime_error("Zip entries overlap.");
    }
}

// Without libzip's stricter checks: they refuse an archive that repeats a name, which has always been read (its last
// entry of the name is installed), and what they add is checked above or when an entry is read.
void ZipReader::Impl::openWithLibzip()
{
    if (!hasDirectory)
        return;
    zip_error_t error;
    zip_error_init(&error);
    if (file) {
        // The file already open, not its path again: what libzip reads is what was checked above.
        int const fd = ::fcntl(file->handle(), F_DUPFD_CLOEXEC, 0);
        int code = 0;
        archive = fd >= 0 ? zip_fdopen(fd, 0, &code) : nullptr;
        if (!archive && fd >= 0)
            ::close(fd);
    } else {
        zip_source_t* source = zip_source_buffer_create(data.constData(), zip_uint64_t(data.size()), 0, &error);
        archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
        if (source && !archive)
            zip_source_free(source);
    }
    zip_error_fini(&error);
    if (!archive)
        refuseDamagedDirectory();
    if (zip_get_num_entries(archive, 0) != zip_int64_t(entries.size()))
        refuseDamagedDirectory();
    for (size_t i = 0; i < entries.size(); ++i) {
        DirectoryEntry const& entry = entries[i];
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, i, ZIP_FL_ENC_RAW, &stat) != 0)
            refuseDamagedDirectory();
        zip_uint64_t constexpr needed =
            ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
        bool const same = (stat.valid & needed) == needed && entry.rawName == QByteArray(stat.name) &&
                          stat.size == zip_uint64_t(entry.size) &&
                          stat.comp_size == zip_uint64_t(entry.compressedSize) && stat.crc == entry.crc &&
                          stat.comp_method == entry.method &&
                          ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) ==
                              bool(entry.flags & flagEncrypted);
        if (!same)
            refuseDamagedDirectory();
    }
}

// What the directory alone tells of an entry, so that a whole archive is judged before anything is written.
ZipExtractResult ZipReader::Impl::check(DirectoryEntry const& entry) const
{
    auto const fail = [&entry](ZipExtractError error, QString const& why) {
        return ZipExtractResult{error, QStringLiteral("entry \"%1\": %2").arg(entry.name, why)};
    };
    if (entry.flags & flagEncrypted)
        return fail(ZipExtractError::Unsupported, QStringLiteral("encrypted"));
    if (entry.method != methodStored && entry.method != methodDeflated)
        return fail(ZipExtractError::Unsupported, QStringLiteral("compression method %1").arg(entry.method));
    if (entry.size > zipRatioFloor && entry.size / maxZipInflationRatio > entry.compressedSize)
        return fail(ZipExtractError::TooLarge, QStringLiteral("%1 bytes from %2 exceed the inflation ratio %3")
                                                   .arg(entry.size)
                                                   .arg(entry.compressedSize)
                                                   .arg(maxZipInflationRatio));
    if (entry.method == methodStored && entry.compressedSize != entry.size)
        return fail(ZipExtractError::Damaged, QStringLiteral("stored sizes differ"));
    return {};
}

ZipExtractResult ZipReader::Impl::extract(int index, Sink const& sink, bool* overran) const
{
    DirectoryEntry const& entry = entries[size_t(index)];
    auto const fail = [&entry](ZipExtractError error, QString const& why) {
        return ZipExtractResult{error, QStringLiteral("entry \"%1\": %2").arg(entry.name, why)};
    };
    if (ZipExtractResult const checked = check(entry); !checked.ok())
        return checked;

    OpenEntry opened;
    opened.mutex = &archiveMutex;
    {
        std::lock_guard<std::mutex> lock(archiveMutex);
        opened.file = zip_fopen_index(archive, zip_uint64_t(index), 0);
        if (!opened.file)
            return fail(ZipExtractError::Damaged, libzipReason(zip_get_error(archive)));
    }

    // No larger than the entry needs, and one byte more, so that an entry inflating past its size shows at once.
    qint64 const chunkSize = std::clamp<qint64>(entry.size + 1, 1, extractChunkSize);
    // On a page boundary: the kernel copies the archive's pages into it several times faster than into a buffer that
    // starts inside a page.
    constexpr size_t pageSize = 4096;
    std::unique_ptr<char, void (*)(void*)> const buffer(
        static_cast<char*>(std::aligned_alloc(pageSize, (size_t(chunkSize) + pageSize - 1) / pageSize * pageSize)),
        &std::free);
    if (!buffer)
        throw std::bad_alloc();
    char* const chunkData = buffer.get();
    qint64 produced = 0;
    for (;;) {
        zip_int64_t got = 0;
        QString failure;
        {
            std::lock_guard<std::mutex> lock(archiveMutex);
            got = zip_fread(opened.file, chunkData, zip_uint64_t(chunkSize));
            if (got < 0)
                failure = libzipReason(zip_file_get_error(opened.file));
        }
        if (got < 0)
            return fail(ZipExtractError::Damaged, failure);
        if (got == 0)
            break;
        // The declared size is what the limits were checked on: not one byte more goes to the sink.
        if (produced + got > entry.size) {
            if (overran)
                *overran = true;
            return fail(ZipExtractError::Damaged,
                        QStringLiteral("inflates beyond its declared %1 bytes").arg(entry.size));
        }
        produced += got;
        if (!sink(chunkData, got))
            return fail(ZipExtractError::WriteFailed, QStringLiteral("written short"));
    }

    if (produced != entry.size)
        return fail(ZipExtractError::Damaged,
                    QStringLiteral("%1 bytes where the directory says %2").arg(produced).arg(entry.size));
    // libzip checks the CRC of an entry read whole against the directory's (which is ours: the archive was refused
    // otherwise) and fails the last read with ZIP_ER_CRC, "CRC mismatch" above; summing it here as well cost as much
    // again. An entry without data it hands out unchecked: its CRC must be that of nothing, 0.
    if (entry.compressedSize == 0 && entry.crc != 0)
        return fail(ZipExtractError::Damaged, QStringLiteral("CRC mismatch"));
    return {};
}

// The folders made for an extraction and the temporary files written into them; unless kept, they all go again.
class ExtractionFiles
{
public:
    // replace: a file takes its name over a file of that name; otherwise it never does, and on a failure the files
    // that already took their names go too (they are all new).
    explicit ExtractionFiles(bool replace) : m_replace(replace) {}
    ExtractionFiles(ExtractionFiles const&) = delete;
    ExtractionFiles& operator=(ExtractionFiles const&) = delete;
    ~ExtractionFiles()
    {
        // A file that took its name is no longer at its temporary path, so this removes only what is left over.
        for (File& file : m_files)
            file.temporary->remove();
        if (m_kept)
            return;
        if (!m_replace) {
            for (File const& file : m_files) {
                if (file.published)
                    QFile::remove(file.target);
            }
        }
        // Deepest first; a folder that holds something not ours is left as it is.
        for (auto folder = m_folders.rbegin(); folder != m_folders.rend(); ++folder)
            QDir().rmdir(*folder);
    }

    // Makes the folder and those above it that are missing, remembering each.
    bool makeFolder(QString const& path)
    {
        QStringList missing;
        for (QString folder = path; !QFileInfo::exists(folder); folder = QFileInfo(folder).path())
            missing.prepend(folder);
        for (QString const& folder : missing) {
            if (!QDir().mkdir(folder))
                return false;
            m_folders << folder;
        }
        return QFileInfo(path).isDir();
    }

    // Null when the file cannot be made.
    QFile* add(QString const& target, ZipExtractOptions const& options)
    {
        if (options.temporaryPrefix.isEmpty() && options.temporarySuffix.isEmpty()) {
            auto file = std::make_unique<QTemporaryFile>(target + QStringLiteral(".XXXXXX.part"));
            file->setAutoRemove(false);
            bool const opened = file->open();
            // A temporary file is made for its owner alone; what is installed reads as any other file.
            if (opened)
                file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                     QFileDevice::ReadOther);
            m_files.push_back({std::move(file), target, false});
            return opened ? m_files.back().temporary.get() : nullptr;
        }
        QFileInfo const place(target);
        auto file = std::make_unique<QFile>(place.path() + QLatin1Char('/') + options.temporaryPrefix +
                                            place.fileName() + options.temporarySuffix);
        bool const opened = file->open(QIODevice::WriteOnly | QIODevice::Unbuffered | QIODevice::Truncate);
        m_files.push_back({std::move(file), target, false});
        return opened ? m_files.back().temporary.get() : nullptr;
    }

    // Each file takes the name it was made for. A repeated name ends as its last entry: the earlier files of it are
    // left to be removed. rename(2) replaces a file of that name in one step; link(2) refuses one.
    bool publish()
    {
        QSet<QString> taken;
        for (auto file = m_files.rbegin(); file != m_files.rend(); ++file) {
            if (taken.contains(file->target))
                continue;
            taken.insert(file->target);
            QByteArray const from = QFile::encodeName(file->temporary->fileName());
            QByteArray const to = QFile::encodeName(file->target);
            if (m_replace) {
                if (::rename(from.constData(), to.constData()) != 0)
                    return false;
            } else {
                if (::link(from.constData(), to.constData()) != 0)
                    return false;
                ::unlink(from.constData());
            }
            file->published = true;
        }
        m_kept = true;
        return true;
    }

private:
    struct File
    {
        std::unique_ptr<QFile> temporary;
        QString target;
        bool published = false;
    };
    std::vector<File> m_files;
    QStringList m_folders;
    bool const m_replace;
    bool m_kept = false;
};

ZipExtractResult ZipReader::Impl::extractAll(QString const& folder, ZipExtractOptions const& options) const
{
    auto const tooLarge = [this](QString const& why) {
        return ZipExtractResult{ZipExtractError::TooLarge,
                                QStringLiteral("%1 (%2)").arg(QString::fromStdString(tooLargeText(allowedTotal)), why)};
    };
    auto const isFolderEntry = [](DirectoryEntry const& entry) { return entry.name.endsWith(QLatin1Char('/')); };
    // Nothing is written before every name and every entry's directory record passed; an unsafe name anywhere
    // is the answer before anything else is looked at.
    std::vector<QString> paths;
    paths.reserve(entries.size());
    for (DirectoryEntry const& entry : entries) {
        if (!isSafeZipEntryName(entry.name))
            return {ZipExtractError::UnsafeName, QStringLiteral("Unsafe zip entry name: %1").arg(entry.name)};
        try {
            paths.push_back(safeZipEntryPath(folder, entry.name));
        } catch (std::runtime_error const& e) {
            return {ZipExtractError::UnsafeName, QString::fromUtf8(e.what())};
        }
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        DirectoryEntry const& entry = entries[i];
        if (isFolderEntry(entry))
            continue;
        if (!options.makeFolders && entry.name.contains(QLatin1Char('/')))
            return {ZipExtractError::InFolder, QStringLiteral("entry \"%1\" lies in a folder").arg(entry.name)};
        QFileInfo const there(paths[i]);
        if (!options.replaceFiles && (there.exists() || there.isSymLink()))
            return {ZipExtractError::Exists,
                    QStringLiteral("entry \"%1\": something of that name is there").arg(entry.name)};
        // A file would not replace a folder, and finding that out after others took their names is too late.
        if (there.isDir())
            return {ZipExtractError::WriteFailed,
                    QStringLiteral("entry \"%1\": a folder of that name is there").arg(entry.name)};
        if (ZipExtractResult const checked = check(entry); !checked.ok())
            return checked;
    }

    ExtractionFiles files(options.replaceFiles);
    qint64 total = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        DirectoryEntry const& entry = entries[i];
        auto const failed = [&entry](ZipExtractError error, QString const& why) {
            return ZipExtractResult{error, QStringLiteral("entry \"%1\": %2").arg(entry.name, why)};
        };
        if (isFolderEntry(entry)) {
            if (options.makeFolders && !files.makeFolder(paths[i]))
                return failed(ZipExtractError::CannotCreate, QStringLiteral("cannot make the folder"));
            continue;
        }
        if (options.makeFolders && !files.makeFolder(QFileInfo(paths[i]).path()))
            return failed(ZipExtractError::CannotCreate, QStringLiteral("cannot make the folder"));
        QFile* const file = files.add(paths[i], options);
        if (!file)
            return failed(ZipExtractError::CannotCreate, QStringLiteral("cannot create a temporary file"));
        bool overran = false;
        bool pastTotal = false;
        ZipExtractResult const result = extract(
            int(i),
            [&](char const* bytes, qint64 length) {
                // Each entry is held to its declared size already; the sum is held too, whatever the entries say.
                total += length;
                if (total > allowedTotal) {
                    pastTotal = true;
                    return false;
                }
                return file->write(bytes, length) == length;
            },
            &overran);
        // Kept open, a large archive would run out of file descriptors.
        file->close();
        if (pastTotal)
            return tooLarge(QStringLiteral("%1 bytes inflated by entry \"%2\"").arg(total).arg(entry.name));
        if (overran)
            return tooLarge(result.reason);
        if (!result.ok())
            return result;
        if (file->error() != QFileDevice::NoError)
            return failed(ZipExtractError::WriteFailed, file->errorString());
    }
    if (!files.publish()) {
        if (!options.replaceFiles && errno == EEXIST)
            return {ZipExtractError::Exists, QStringLiteral("a file took the place of an entry meanwhile")};
        return {ZipExtractError::WriteFailed, QStringLiteral("cannot give the extracted files their names")};
    }
    return {};
}

ZipLimits ZipLimits::of(ZipArchiveKind kind)
{
    switch (kind) {
    case ZipArchiveKind::EffectPack:
        return withCap(maxEffectPackInflated);
    case ZipArchiveKind::Background:
        return withCap(maxBackgroundInflated);
    case ZipArchiveKind::Title:
        return withCap(maxTitleInflated);
    case ZipArchiveKind::Project:
        return withCap(maxProjectInflated);
    }
    return withCap(maxTitleInflated);
}

ZipLimits ZipLimits::withCap(qint64 maxInflatedTotal)
{
    return {std::min(maxInflatedTotal, maxZipInflatedTotal), maxZipTotalInflationRatio};
}

ZipReader::ZipReader(QString const& filePath) : ZipReader(filePath, ZipLimits()) {}

ZipReader::ZipReader(QString const& filePath, ZipArchiveKind kind) : ZipReader(filePath, ZipLimits::of(kind)) {}

ZipReader::ZipReader(QString const& filePath, ZipLimits const& limits) : d(std::make_unique<Impl>())
{
    d->limits = limits;
    d->file = std::make_unique<QFile>(filePath);
    if (!d->file->open(QIODevice::ReadOnly))
        throw std::runtime_error("Did not open zip file to read.");
    if (!startsLikeZip(d->file->read(2)))
        throw std::runtime_error("Invalide zip file.");
    d->size = d->file->size();
    d->readDirectory();
    d->openWithLibzip();
    // libzip reads through a descriptor of its own from now on.
    d->file->close();
}

ZipReader::ZipReader(QByteArray const& data) : ZipReader(data, ZipLimits()) {}

ZipReader::ZipReader(QByteArray const& data, ZipArchiveKind kind) : ZipReader(data, ZipLimits::of(kind)) {}

ZipReader::ZipReader(QByteArray const& data, ZipLimits const& limits) : d(std::make_unique<Impl>())
{
    d->limits = limits;
    d->data = data;
    if (!startsLikeZip(d->data))
        throw std::runtime_error("It is not zip data.");
    d->size = d->data.size();
    d->readDirectory();
    d->openWithLibzip();
}

ZipReader::~ZipReader() = default;

int ZipReader::fileCount() const
{
    return int(d->entries.size());
}

QString ZipReader::fileName(unsigned index) const
{
    return index < d->entries.size() ? d->entries[index].name : QString();
}

QStringList ZipReader::fileNames(QRegExp const& pattern) const
{
    QStringList names;
    for (auto const& entry : d->entries) {
        if (pattern.exactMatch(entry.name))
            names << entry.name;
    }
    return names;
}

bool ZipReader::hasFile(QString const& name) const
{
    return d->byName.contains(name);
}

bool ZipReader::isFileContains(QString const& name) const
{
    return hasFile(name);
}

qint64 ZipReader::fileSize(unsigned index) const
{
    return index < d->entries.size() ? d->entries[index].size : -1;
}

QByteArray ZipReader::unzipFile(unsigned index) const
{
    if (index >= d->entries.size())
        throw std::runtime_error("Zip file does not contain the file");
    DirectoryEntry const& entry = d->entries[index];
    if (entry.size > maxZipEntryInMemory) {
        VZ_LOG(P7::Warning, vz::log::Channel::Data)
            << QStringLiteral("Refused to read the zip entry \"%1\" of %2 bytes into memory "
                              "(at most %3)")
                   .arg(entry.name)
                   .arg(entry.size)
                   .arg(maxZipEntryInMemory);
        return {};
    }
    QByteArray bytes;
    bytes.reserve(int(entry.size));
    ZipExtractResult const result = d->extract(int(index), [&bytes](char const* data, qint64 length) {
        bytes.append(data, int(length));
        return true;
    });
    if (!result.ok()) {
        VZ_LOG(P7::Warning, vz::log::Channel::Data) << QStringLiteral("Did not read the zip %1").arg(result.reason);
        return {};
    }
    return bytes;
}

QByteArray ZipReader::unzipFile(QString const& name) const
{
    auto const found = d->byName.constFind(name);
    if (found == d->byName.constEnd())
        throw std::runtime_error("Zip does not contain the file " + name.toStdString());
    return unzipFile(unsigned(found.value()));
}

ZipExtractResult ZipReader::extractTo(unsigned index, QIODevice& device) const
{
    if (index >= d->entries.size())
        throw std::runtime_error("Zip file does not contain the file");
    return d->extract(int(index),
                      [&device](char const* data, qint64 length) { return device.write(data, length) == length; });
}

ZipExtractResult ZipReader::extractAll(QString const& folder, ZipExtractOptions const& options) const
{
    return d->extractAll(folder, options);
}

bool isSafeZipEntryName(QString const& name)
{
    if (name.isEmpty() || name.contains(QChar(0)) || name.contains(QLatin1Char('\\')) ||
        name.startsWith(QLatin1Char('/')))
        return false;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter())
        return false;
    bool namesSomething = false;
    for (QString const& part : name.split(QLatin1Char('/'))) {
        if (part == QLatin1String(".."))
            return false;
        if (!part.isEmpty() && part != QLatin1String("."))
            namesSomething = true;
    }
    // "." or "./" would be the folder itself.
    return namesSomething;
}

QString safeZipEntryPath(QString const& folder, QString const& name)
{
    auto const refuse = [&name]() { return std::runtime_error("Unsafe zip entry name: " + name.toStdString()); };
    if (!isSafeZipEntryName(name))
        throw refuse();
    QString const root = QDir::cleanPath(QDir(folder).absolutePath());
    QString const path = QDir::cleanPath(root + QLatin1Char('/') + name);
    QString const prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    // The element checks above already keep the name inside; this is the last word on what the path became.
    if (!path.startsWith(prefix) || path.size() == prefix.size())
        throw refuse();
    return path;
}

} // namespace core::misc
