#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QByteArray;

namespace core::misc {

// Read access to one ZIP archive, kept open (file) or kept in memory (bytes) for the reader's lifetime. Entry names
// are exactly as the archive's directory stores them, folders with their trailing "/"; they are outside input, so
// anything that turns them into paths goes through safeZipEntryPath().
class ZipReader
{
public:
    // Throws std::runtime_error when the file cannot be opened or is no ZIP archive.
    explicit ZipReader(QString const& filePath);
    // Throws std::runtime_error when the bytes do not start like a ZIP archive.
    explicit ZipReader(QByteArray const& data);
    ~ZipReader();

    ZipReader(ZipReader const&) = delete;
    ZipReader& operator=(ZipReader const&) = delete;

    int fileCount() const;
    // index must be below fileCount(); an index past the end gives an empty name.
    QString fileName(unsigned index) const;
    bool hasFile(QString const& name) const;
    bool isFileContains(QString const& name) const;

    // An entry that cannot be inflated, or whose bytes fail the archive's checksum, comes back empty. Both throw
    // std::runtime_error when there is no such entry.
    QByteArray unzipFile(unsigned index) const;
    QByteArray unzipFile(QString const& name) const;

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
