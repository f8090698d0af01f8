#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

class QByteArray;
class QIODevice;
class QRegExp;

namespace core::misc {

// Limits on what an archive may inflate to; archives and entries beyond them are refused. They are checked on the
// sizes the directory declares and again while inflating, which stops as soon as an entry outgrows its declared size.
//
// Our packages have hundreds of entries; a project that keeps an image sequence may have tens of thousands. Each
// entry costs memory while the archive is open, so the directory may not count more.
constexpr int maxZipEntries = 1 << 18;
// The directory is read whole, and it also bounds that: far more than the entries above take with their names.
constexpr qint64 maxZipDirectorySize = qint64(256) << 20;
// The sum of the entries' declared sizes. Projects keep their media uncompressed, so a large project is the
// largest archive the program reads.
constexpr qint64 maxZipInflatedTotal = qint64(8) << 30;
// Inflated size over compressed size, for entries that inflate to more than zipRatioFloor. Deflate reaches about
// 1,000 on runs of one byte; real text, JSON and images of our packages stay far below 200. Small entries are not
// held to it: a short file of spaces may compress that well and costs nothing.
constexpr qint64 maxZipInflationRatio = 200;
constexpr qint64 zipRatioFloor = qint64(1) << 20;
// The most each kind of package inflates to as a whole (ZipLimits::of). An effect pack carries some dozens of effect
// packages of a few MB each; a background is one picture or a movie of a minute at most; a title is a description
// with its pictures and frames; a project keeps its media, so it is as large as the reader allows.
constexpr qint64 maxEffectPackInflated = qint64(512) << 20;
constexpr qint64 maxBackgroundInflated = qint64(1) << 30;
constexpr qint64 maxTitleInflated = qint64(256) << 20;
constexpr qint64 maxProjectInflated = maxZipInflatedTotal;
// The whole archive, for readers of a package kind: the sum of the declared sizes over the sum of the compressed
// sizes. It sits below the entry ratio because a package mixes text with images and media that hardly compress; an
// archive of many small entries at 1,000 each, or of large ones just under the entry ratio, passes every bound on
// one entry and is only caught as a whole. Archives below zipTotalRatioFloor are not held to it.
constexpr qint64 maxZipTotalInflationRatio = 100;
constexpr qint64 zipTotalRatioFloor = qint64(16) << 20;
// The largest entry unzipFile() hands out as one QByteArray (which tops out just below 2 GiB); larger ones are
// read through extractTo().
constexpr qint64 maxZipEntryInMemory = qint64(1) << 30;

// What a package holds, which decides how much its archive may inflate to as a whole.
enum class ZipArchiveKind
{
    EffectPack, // several effect packages: descriptions, pictures, masks, short animations
    Background, // a downloadable background: a picture or a short looping movie
    Title,      // an animated title: its description, pictures and frames, stored
    Project,    // a project with its media, stored: the largest archive the program reads
};

// The bounds on one archive as a whole, checked on the directory before any entry is read and again while
// extractAll() inflates.
struct ZipLimits
{
    qint64 maxInflatedTotal = maxZipInflatedTotal;
    // 0: no bound on the archive's ratio, only on each entry's (a reader that reads entries one by one).
    qint64 maxTotalRatio = 0;

    // A package of that kind, with the cap named above for it.
    static ZipLimits of(ZipArchiveKind kind);
    // A package whose reader knows its own cap; held to maxZipTotalInflationRatio.
    static ZipLimits withCap(qint64 maxInflatedTotal);
};

// Why extractTo() did not give an entry whole.
enum class ZipExtractError
{
    None = 0,
    Unsupported,  // encrypted, or a compression method other than stored and deflated
    Damaged,      // a bad header, data that does not inflate, a size or CRC that does not match the directory's
    TooLarge,     // beyond the limits above
    WriteFailed,  // the output device took fewer bytes than it was given
    UnsafeName,   // extractAll(): an entry name that could reach outside the folder
    InFolder,     // extractAll() without folders: a file entry whose name lies in a folder
    Exists,       // extractAll() without replacing: a file or folder is already at an entry's place
    CannotCreate, // extractAll(): a folder or a temporary file could not be made
};

// How extractAll() places the entries; the defaults make the folders the names hold and replace what is there.
struct ZipExtractOptions
{
    // false: files go straight into the folder under their names. Folder entries are passed over, and an archive
    // holding a file in a folder is refused (InFolder) before anything is written.
    bool makeFolders = true;
    // false: an archive an entry of which would take the place of a file or folder already there is refused
    // (Exists) before anything is written, and a file that turns up at such a place meanwhile stays as it is.
    bool replaceFiles = true;
    // Non-empty: each entry is inflated into prefix + its file name + suffix beside its place, a file of that name
    // made or emptied, rather than into a temporary file of a name of its own.
    QString temporaryPrefix;
    QString temporarySuffix;
};

struct ZipExtractResult
{
    ZipExtractError error = ZipExtractError::None;
    QString reason;

    bool ok() const { return error == ZipExtractError::None; }
};

// Read access to one ZIP archive, kept open (file) or kept in memory (bytes) for the reader's lifetime. Entry names
// are exactly as the archive's directory stores them, folders with their trailing "/"; they are outside input, so
// anything that turns them into paths goes through safeZipEntryPath().
//
// Both forms of archive are read, the classic one and ZIP64 (more than 65,535 entries, members and archives of 4 GiB
// and more). libzip reads the archive and inflates the entries; only archives whose whole directory can be trusted
// are read, and this class holds them to more than libzip does. The constructors throw std::runtime_error for a
// directory holding more records than its end record counts, entries whose data overlap, a directory that libzip
// reads otherwise than we do (records, names, sizes, checksums, methods), and declared sizes or counts beyond the
// limits above. Bytes that start like an archive but have no directory at all read as an archive without entries.
//
// Once made, a reader may be used from several threads at once: they take turns on the archive, one chunk at a time.
class ZipReader
{
public:
    // Throws std::runtime_error when the file cannot be opened or is no ZIP archive. Without limits, an archive may
    // declare up to maxZipInflatedTotal and only its entries are held to a ratio; packages that are installed pass
    // their kind.
    explicit ZipReader(QString const& filePath);
    ZipReader(QString const& filePath, ZipArchiveKind kind);
    ZipReader(QString const& filePath, ZipLimits const& limits);
    // Throws std::runtime_error when the bytes do not start like a ZIP archive.
    explicit ZipReader(QByteArray const& data);
    ZipReader(QByteArray const& data, ZipArchiveKind kind);
    ZipReader(QByteArray const& data, ZipLimits const& limits);
    ~ZipReader();

    ZipReader(ZipReader const&) = delete;
    ZipReader& operator=(ZipReader const&) = delete;

    int fileCount() const;
    // index must be below fileCount(); an index past the end gives an empty name.
    QString fileName(unsigned index) const;
    // The names of the entries the pattern matches whole, in directory order.
    QStringList fileNames(QRegExp const& pattern) const;
    bool hasFile(QString const& name) const;
    bool isFileContains(QString const& name) const;
    // The size the directory declares for the entry; -1 for an index past the end.
    qint64 fileSize(unsigned index) const;

    // An entry that cannot be inflated, whose bytes fail the archive's checksum or its declared size, or that is
    // beyond the limits (maxZipEntryInMemory included), comes back empty. Both throw std::runtime_error when there
    // is no such entry.
    QByteArray unzipFile(unsigned index) const;
    QByteArray unzipFile(QString const& name) const;

    // Inflates the entry into the open device in bounded chunks; on failure the device may hold part of it. Throws
    // std::runtime_error when there is no such entry.
    ZipExtractResult extractTo(unsigned index, QIODevice& device) const;

    // Writes every entry into folder, making it and the folders the names hold when they are missing. Every name and
    // entry is checked before anything is written; each entry goes into a temporary file beside its place, and only
    // when all came out whole do they take their names, replacing files of those names. An entry that inflates beyond
    // its declared size, or a running total beyond the archive's limits, is TooLarge. On any failure what this call
    // wrote and the folders it made are removed, and the files that were there are as they were. A folder or a
    // temporary file that cannot be made is CannotCreate.
    ZipExtractResult extractAll(QString const& folder, ZipExtractOptions const& options = {}) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The path inside folder at which the entry of that name may be written. Throws std::runtime_error("Unsafe zip entry
// name: " + name) for a name that could reach outside the folder: empty, absolute (a leading "/" or "\", a drive
// letter), holding a ".." element, a backslash (a separator for the archive's writer on Windows) or a NUL.
QString safeZipEntryPath(QString const& folder, QString const& name);
bool isSafeZipEntryName(QString const& name);

} // namespace core::misc
