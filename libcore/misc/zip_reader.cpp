#include "libcore/misc/zip_reader.h"

#include "libcore/log/log_wrapper.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryFile>
#include <QtGui/private/qzipreader_p.h>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace core::misc {

namespace {

constexpr quint32 localHeaderSignature = 0x04034b50;
constexpr quint32 directoryRecordSignature = 0x02014b50;
constexpr quint32 endRecordSignature = 0x06054b50;
constexpr quint32 zip64LocatorSignature = 0x07064b50;
constexpr qint64 localHeaderSize = 30;
constexpr qint64 directoryRecordSize = 46;
constexpr qint64 endRecordSize = 22;
constexpr qint64 zip64LocatorSize = 20;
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

// One record of the central directory, as far as reading the entry needs it.
struct DirectoryEntry
{
    QString name;
    quint16 flags = 0;
    quint16 method = 0;
    quint32 crc = 0;
    qint64 compressedSize = 0;
    qint64 size = 0;
    qint64 localHeaderOffset = 0;
};

[[noreturn]] void refuseZip64()
{
    throw std::runtime_error("ZIP64 archives are not supported.");
}

[[noreturn]] void refuseDamagedDirectory()
{
    throw std::runtime_error("The zip directory is damaged.");
}

std::string tooLargeText(qint64 limit)
{
    return "The zip archive inflates to more than " + std::to_string(limit) + " bytes.";
}

// Frees the inflate state on every way out.
struct Inflater
{
    z_stream stream{};
    bool ready = false;

    Inflater() { ready = inflateInit2(&stream, -MAX_WBITS) == Z_OK; }
    ~Inflater()
    {
        if (ready)
            inflateEnd(&stream);
    }
    Inflater(Inflater const&) = delete;
    Inflater& operator=(Inflater const&) = delete;
};

} // namespace

struct ZipReader::Impl
{
    using Sink = std::function<bool(char const*, qint64)>;

    // One of the two is the archive.
    QByteArray data;
    std::unique_ptr<QFile> file;
    // A file has one read position, so its seek and read go together.
    mutable std::mutex fileMutex;
    qint64 size = 0;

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
        std::lock_guard<std::mutex> lock(fileMutex);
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
    ZipExtractResult check(DirectoryEntry const& entry) const;
    // overran, when given, tells whether the entry was stopped for inflating beyond its declared size.
    ZipExtractResult extract(int index, Sink const& sink, bool* overran = nullptr) const;
    ZipExtractResult extractAll(QString const& folder, ZipExtractOptions const& options) const;
};

// Our own reading of the directory: QZipReader reads the 16-bit count of the end record and nothing else, hands out
// tidied names, and finds an entry's data by scanning every header for its name.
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

    if (endOffset >= zip64LocatorSize) {
        char locator[4];
        if (readAt(endOffset - zip64LocatorSize, locator, 4) && readU32(locator) == zip64LocatorSignature)
            refuseZip64();
    }
    quint16 const disk = readU16(end + 4);
    quint16 const directoryDisk = readU16(end + 6);
    quint16 const countOnDisk = readU16(end + 8);
    quint16 const count = readU16(end + 10);
    quint32 const directorySize = readU32(end + 12);
    quint32 const directoryOffset = readU32(end + 16);
    // Beside no ZIP64 locator, 0xFFFF and 0xFFFFFFFF are values like any other: QZipWriter writes 65,535 entries
    // so. A count that a writer without ZIP64 let wrap shows as records beyond it, refused below.
    if (disk != 0 || directoryDisk != 0 || countOnDisk != count)
        throw std::runtime_error("Split zip archives are not supported.");
    if (count > maxZipEntries)
        throw std::runtime_error("The zip archive has more than " + std::to_string(maxZipEntries) + " entries.");
    if (qint64(directoryOffset) + qint64(directorySize) > endOffset)
        refuseDamagedDirectory();

    // Up to the end record, not only the declared size: records hidden behind a short size are found too.
    QByteArray const directory = readAt(directoryOffset, endOffset - directoryOffset);
    if (directory.size() != endOffset - qint64(directoryOffset))
        refuseDamagedDirectory();

    entries.reserve(count);
    byName.reserve(count);
    qint64 total = 0;
    qint64 compressedTotal = 0;
    qint64 pos = 0;
    for (int n = 0; n < count; ++n) {
        if (pos + directoryRecordSize > directory.size())
            refuseDamagedDirectory();
        char const* record = directory.constData() + pos;
        if (readU32(record) != directoryRecordSignature)
            refuseDamagedDirectory();
        DirectoryEntry entry;
        entry.flags = readU16(record + 8);
        entry.method = readU16(record + 10);
        entry.crc = readU32(record + 16);
        quint32 const compressedSize = readU32(record + 20);
        quint32 const entrySize = readU32(record + 24);
        quint32 const localOffset = readU32(record + 42);
        if (compressedSize == 0xffffffffu || entrySize == 0xffffffffu || localOffset == 0xffffffffu ||
            readU16(record + 34) == 0xffff)
            refuseZip64();
        entry.compressedSize = compressedSize;
        entry.size = entrySize;
        entry.localHeaderOffset = localOffset;
        qint64 const nameLength = readU16(record + 28);
        qint64 const recordLength = directoryRecordSize + nameLength + readU16(record + 30) + readU16(record + 32);
        if (pos + recordLength > directory.size())
            refuseDamagedDirectory();
        QByteArray const raw(record + directoryRecordSize, int(nameLength));
        entry.name = (entry.flags & flagUtf8) ? QString::fromUtf8(raw) : QString::fromLocal8Bit(raw);
        total += entry.size;
        compressedTotal += entry.compressedSize;
        if (total > limits.maxInflatedTotal)
            throw std::runtime_error(tooLargeText(limits.maxInflatedTotal));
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

    char header[localHeaderSize];
    if (!readAt(entry.localHeaderOffset, header, localHeaderSize) || readU32(header) != localHeaderSignature)
        return fail(ZipExtractError::Damaged, QStringLiteral("no local header"));
    qint64 const dataStart = entry.localHeaderOffset + localHeaderSize + readU16(header + 26) + readU16(header + 28);
    if (dataStart + entry.compressedSize > size)
        return fail(ZipExtractError::Damaged, QStringLiteral("data past the end of the archive"));

    // No larger than the entry needs: most entries of a package are small.
    qint64 const inSize = std::clamp<qint64>(entry.compressedSize, 1, extractChunkSize);
    qint64 const outSize = std::clamp<qint64>(entry.size, 1, extractChunkSize);
    std::vector<char> in(static_cast<size_t>(inSize));
    std::vector<char> out(static_cast<size_t>(outSize));
    uLong crc = crc32(0L, Z_NULL, 0);
    qint64 produced = 0;
    auto const deliver = [&](char const* bytes, qint64 length) {
        crc = crc32(crc, reinterpret_cast<Bytef const*>(bytes), uInt(length));
        produced += length;
        return sink(bytes, length);
    };

    if (entry.method == methodStored) {
        for (qint64 consumed = 0; consumed < entry.compressedSize;) {
            qint64 const n = std::min(inSize, entry.compressedSize - consumed);
            if (!readAt(dataStart + consumed, in.data(), n))
                return fail(ZipExtractError::Damaged, QStringLiteral("unreadable data"));
            if (!deliver(in.data(), n))
                return fail(ZipExtractError::WriteFailed, QStringLiteral("written short"));
            consumed += n;
        }
    }
    // An empty entry may be "deflated" to nothing at all.
    if (entry.method == methodDeflated && !(entry.size == 0 && entry.compressedSize == 0)) {
        Inflater inflater;
        if (!inflater.ready)
            return fail(ZipExtractError::Damaged, QStringLiteral("no inflate state"));
        z_stream& z = inflater.stream;
        qint64 consumed = 0;
        int status = Z_OK;
        while (status != Z_STREAM_END) {
            if (z.avail_in == 0) {
                if (consumed == entry.compressedSize)
                    return fail(ZipExtractError::Damaged, QStringLiteral("compressed data ends early"));
                qint64 const n = std::min(inSize, entry.compressedSize - consumed);
                if (!readAt(dataStart + consumed, in.data(), n))
                    return fail(ZipExtractError::Damaged, QStringLiteral("unreadable data"));
                consumed += n;
                z.next_in = reinterpret_cast<Bytef*>(in.data());
                z.avail_in = uInt(n);
            }
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(outSize);
            status = inflate(&z, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                return fail(ZipExtractError::Damaged, QStringLiteral("does not inflate (zlib %1)").arg(status));
            qint64 const got = outSize - qint64(z.avail_out);
            // The declared size is what the limits were checked on: not one byte more is inflated.
            if (produced + got > entry.size) {
                if (overran)
                    *overran = true;
                return fail(ZipExtractError::Damaged,
                            QStringLiteral("inflates beyond its declared %1 bytes").arg(entry.size));
            }
            if (got > 0 && !deliver(out.data(), got))
                return fail(ZipExtractError::WriteFailed, QStringLiteral("written short"));
            if (status == Z_BUF_ERROR && z.avail_in != 0)
                return fail(ZipExtractError::Damaged, QStringLiteral("does not inflate"));
        }
    }

    if (produced != entry.size)
        return fail(ZipExtractError::Damaged,
                    QStringLiteral("%1 bytes where the directory says %2").arg(produced).arg(entry.size));
    if (quint32(crc) != entry.crc)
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
    if (!QZipReader(filePath, QIODevice::ReadOnly).exists())
        throw std::runtime_error("Invalide zip file.");
    d->size = d->file->size();
    d->readDirectory();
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
        VZ_LOG(P7::Warning, "zip") << QStringLiteral("Refused to read the zip entry \"%1\" of %2 bytes into memory "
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
        VZ_LOG(P7::Warning, "zip") << QStringLiteral("Did not read the zip %1").arg(result.reason);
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
