#pragma once

#include <QString>

#include <memory>

class QByteArray;
class QIODevice;

namespace core::misc {

// Writes one ZIP archive file through libzip, in the ZIP64 form where the archive needs it (more than 65,535
// entries, members or archives of 4 GiB and more). Entries are deflated unless setCompressionEnabled() says otherwise
// before they are added.
//
// The archive is written when it is closed. Until then the byte arrays given are held (shared, so not copied unless
// the caller changes its own), what a device gave is kept in a spool file beside the archive, and a file given by its
// path is read from that path with the size it had when it was added: it must stay as it is until then.
class ZipWriter
{
public:
    // Replaces an existing file, emptying it at once. Throws std::runtime_error("Can't create zip file.") when it
    // cannot be created.
    explicit ZipWriter(QString const& filePath);
    // Closes the archive when closeZip() was not called.
    ~ZipWriter();

    ZipWriter(ZipWriter const&) = delete;
    ZipWriter& operator=(ZipWriter const&) = delete;

    // Each returns false when the entry could not be added, for one because an entry of that name is there already;
    // the archive stays usable.
    bool addEntry(QString const& name, QByteArray const& contents);
    // A closed device is opened read-only for the read and closed again.
    bool addEntry(QString const& name, QIODevice* device);
    bool addEntry(QString const& name, QString const& filePath);

    // For the entries added from now on. false: stored; true: a choice per entry (those under 64 bytes stored).
    void setCompressionEnabled(bool enabled);

    bool isOpen() const;
    // Writes the archive and closes it; false when it could not be written whole (a file added by its path that
    // went away or got shorter, a full disk), the file then being left empty. Adding entries afterwards fails and
    // leaves the archive as it is; closing again gives the same answer.
    bool closeZip();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::misc
