#pragma once

#include <QString>

#include <memory>

class QByteArray;
class QIODevice;

namespace core::misc {

// Writes one ZIP archive file. Entries are deflated unless setCompressionEnabled() says otherwise before they are
// added.
class ZipWriter
{
public:
    // Replaces an existing file. Throws std::runtime_error("Can't create zip file.") when it cannot be created.
    explicit ZipWriter(QString const& filePath);
    // Closes the archive when closeZip() was not called.
    ~ZipWriter();

    ZipWriter(ZipWriter const&) = delete;
    ZipWriter& operator=(ZipWriter const&) = delete;

    // Each returns false when the entry could not be added; the archive stays usable.
    bool addEntry(QString const& name, QByteArray const& contents);
    // A closed device is opened read-only for the read and closed again.
    bool addEntry(QString const& name, QIODevice* device);
    bool addEntry(QString const& name, QString const& filePath);

    // For the entries added from now on. false: stored; true: QZipWriter's choice per entry (the smallest stored).
    void setCompressionEnabled(bool enabled);

    bool isOpen() const;
    // Writes the directory and closes the file; adding entries afterwards fails and leaves the archive as it is.
    bool closeZip();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::misc
