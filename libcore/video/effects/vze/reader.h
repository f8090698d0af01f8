#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class QIODevice;
class QRegExp;

// The oldest effect package format, files with the extension "vze": a little-endian container of a fixed 1632-byte
// header, part of it enciphered, followed by a tree of named 32-byte entries (directories and files). The program
// only reads it.
//
// Everything a file says is checked against the file before it is used: every offset and length lies inside the
// file, no entry is read twice (a tree that loops is refused), directories nest at most MaxDepth deep, a container
// holds at most MaxEntries entries and MaxContentsSize bytes of file contents in all (no more than the file's own
// length), and names are plain file names. Whatever breaks one of these rules is "Corrupted file.".
// The description of a file (its header) is in info.h.
namespace core::video::effects::vze {

// The limits of one container; an effect package is a few megabytes at most.
inline constexpr std::int64_t MaxContainerSize = 256 * 1024 * 1024;
inline constexpr std::int64_t MaxContentsSize = MaxContainerSize;
inline constexpr int MaxEntries = 65536;
inline constexpr int MaxDepth = 64;

// Size of the fixed header; the root entry of the tree follows it.
inline constexpr int HeaderSize = 1632;

// All file entries of one container, read whole when it is opened: each entry's path (the names of its enclosing
// directories, each followed by "/", then its own name) and contents, in tree order. Throws std::runtime_error
// "Did not open vze effect to read." (also for anything but a regular file), "Failed signature verification." (magic
// or tag wrong) or "Corrupted file.".
class Reader
{
public:
    explicit Reader(QString const& path);
    // The path as the array's bytes up to its first zero byte, taken as Latin-1 text.
    explicit Reader(QByteArray const& path);
    ~Reader();

    Reader(Reader const&) = delete;
    Reader& operator=(Reader const&) = delete;

    int fileCount() const;
    // std::out_of_range past the end.
    QString fileName(unsigned index) const;
    // The paths the pattern matches whole, in tree order.
    QStringList fileNames(QRegExp const& pattern) const;
    bool isFileContains(QString const& path) const;

    // std::out_of_range past the end, or for a path that is not in the container (exact comparison; the first of
    // equal paths).
    QByteArray readFileData(unsigned index) const;
    QByteArray readFileData(QString const& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Reads exactly length bytes from the device's position into output, else throws std::runtime_error "Corrupted
// file."; a length that the rest of a random-access device cannot hold is refused before any memory is taken.
void readData(QIODevice* device, QByteArray& output, std::int64_t length);

} // namespace core::video::effects::vze
