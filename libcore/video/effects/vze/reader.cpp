#include "libcore/video/effects/vze/reader.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/effects/vze/reader_p.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegExp>
#include <QTextStream>
#include <QtEndian>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <vector>

namespace core::video::effects::vze {

namespace {

constexpr int EntrySize = 32;
// A name is read as 260 UTF-16 characters at most, ending at the first zero character.
constexpr int NameBytes = 520;

// Reads length bytes at offset, all inside the file, or throws.
QByteArray readAt(QIODevice& device, std::int64_t fileSize, std::uint64_t offset, std::int64_t length)
{
    if (length < 0 || offset > static_cast<std::uint64_t>(fileSize) ||
        static_cast<std::uint64_t>(length) > static_cast<std::uint64_t>(fileSize) - offset) {
        throw std::runtime_error("Corrupted file.");
    }
    if (!device.seek(static_cast<qint64>(offset))) {
        logInvalidOffset(offset);
        throw std::runtime_error("Corrupted file.");
    }
    QByteArray bytes;
    readData(&device, bytes, length);
    return bytes;
}

// A name of the tree: UTF-16 up to its first zero character, 260 characters at most. A name that runs into the end
// of the file without its terminator is refused, and so is anything that is not one plain path component, since
// the names make the paths by which the effect's files are looked up and may be written out.
QString readName(QIODevice& device, std::int64_t fileSize, std::uint64_t offset)
{
    if (offset >= static_cast<std::uint64_t>(fileSize))
        throw std::runtime_error("Corrupted file.");
    std::int64_t const available = std::min<std::int64_t>(NameBytes, fileSize - static_cast<std::int64_t>(offset));
    QByteArray const bytes = readAt(device, fileSize, offset, available);
    bool terminated = false;
    QString const name = utf16Text(bytes.constData(), bytes.size(), &terminated);
    if (!terminated && available < NameBytes)
        throw std::runtime_error("Corrupted file.");
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        throw std::runtime_error("Corrupted file.");
    }
    return name;
}

} // namespace

void logInvalidOffset(std::uint64_t offset)
{
    VZ_LOG(P7::Debug, vz::log::Channel::Effects) << "Invalid offset: " << static_cast<qulonglong>(offset);
}

QString utf16Text(char const* bytes, int size, bool* terminated)
{
    QString text;
    int const characters = size / 2;
    text.reserve(characters);
    if (terminated)
        *terminated = false;
    for (int i = 0; i < characters; ++i) {
        auto const unit = qFromLittleEndian<quint16>(bytes + 2 * i);
        if (unit == 0) {
            if (terminated)
                *terminated = true;
            break;
        }
        text.append(QChar(unit));
    }
    return text;
}

void openRegularFile(QFile& file, QString const& path)
{
    // Only a plain file: a named pipe would keep the open waiting for a writer, and a device has no end.
    QFileInfo const info(path);
    file.setFileName(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Did not open vze effect to read.");
}

void readData(QIODevice* device, QByteArray& output, std::int64_t length)
{
    if (device == nullptr || length < 0 || length > std::numeric_limits<int>::max() ||
        (!device->isSequential() && length > device->size() - device->pos())) {
        throw std::runtime_error("Corrupted file.");
    }
    output.resize(static_cast<int>(length));
    qint64 done = 0;
    while (done < length) {
        qint64 const read = device->read(output.data() + done, length - done);
        if (read <= 0)
            break;
        done += read;
    }
    if (done != length) {
        output.clear();
        throw std::runtime_error("Corrupted file.");
    }
}

struct Reader::Impl
{
    std::vector<std::pair<QString, QByteArray>> files;

    void read(QString const& path);
};

void Reader::Impl::read(QString const& path)
{
    QFile file;
    openRegularFile(file, path);
    std::int64_t const fileSize = file.size();

    // Short reads simply fail the comparison: a file too short for its signature is not a vze file.
    file.seek(0);
    QByteArray const magic = file.read(4);
    file.seek(4);
    QByteArray const tag = file.read(4);
    if (magic != QByteArray("VZE-", 4) || tag != QByteArray("VZ\0\0", 4))
        throw std::runtime_error("Failed signature verification.");
    if (fileSize > MaxContainerSize)
        throw std::runtime_error("Corrupted file.");

    // The tree is walked depth-first with a stack of its own, so that the nesting of a file cannot exhaust the
    // thread's stack: an entry, then its children, then its next sibling.
    struct Pending
    {
        std::uint64_t offset;
        QString prefix;
        int depth;
    };
    std::vector<Pending> pending{{HeaderSize, QString(), 0}};
    std::unordered_set<std::uint64_t> visited;
    std::int64_t contents = 0;
    std::int64_t const contentsLimit = std::min(MaxContentsSize, fileSize);
    while (!pending.empty()) {
        Pending const current = std::move(pending.back());
        pending.pop_back();
        if (current.offset == 0)
            continue;
        // An offset met twice is a loop in the tree (or two lists that share entries): refused before it is read.
        if (!visited.insert(current.offset).second || static_cast<int>(visited.size()) > MaxEntries)
            throw std::runtime_error("Corrupted file.");

        QByteArray const entry = readAt(file, fileSize, current.offset, EntrySize);
        auto const* const raw = entry.constData();
        bool const isDirectory = raw[0] == 0;
        auto const nameOffset = qFromLittleEndian<quint32>(raw + 4);
        auto const size = qFromLittleEndian<quint32>(raw + 8);
        auto const dataOffset = qFromLittleEndian<quint32>(raw + 12);
        auto const firstChild = qFromLittleEndian<quint32>(raw + 16);
        auto const nextSibling = qFromLittleEndian<quint32>(raw + 20);

        QString const name = readName(file, fileSize, nameOffset);
        pending.push_back({nextSibling, current.prefix, current.depth});
        if (isDirectory) {
            if (current.depth >= MaxDepth)
                throw std::runtime_error("Corrupted file.");
            pending.push_back({firstChild, current.prefix + name + QLatin1Char('/'), current.depth + 1});
        } else {
            // Entries may not share contents beyond the file's own length, so that a small file cannot make the
            // reader hold its data many times over.
            contents += size;
            if (contents > contentsLimit)
                throw std::runtime_error("Corrupted file.");
            files.emplace_back(current.prefix + name, readAt(file, fileSize, dataOffset, size));
        }
    }
}

Reader::Reader(QString const& path) : d(std::make_unique<Impl>())
{
    d->read(path);
}

Reader::Reader(QByteArray const& path)
    : Reader(QString::fromLatin1(path.constData(), static_cast<int>(qstrnlen(path.constData(), path.size()))))
{}

Reader::~Reader() = default;

int Reader::fileCount() const
{
    return static_cast<int>(d->files.size());
}

QString Reader::fileName(unsigned index) const
{
    if (index >= d->files.size())
        throw std::out_of_range("vze entry index out of range");
    return d->files[index].first;
}

QStringList Reader::fileNames(QRegExp const& pattern) const
{
    QStringList result;
    for (auto const& [path, contents] : d->files) {
        if (pattern.exactMatch(path))
            result.append(path);
    }
    return result;
}

bool Reader::isFileContains(QString const& path) const
{
    for (auto const& file : d->files) {
        if (file.first == path)
            return true;
    }
    return false;
}

QByteArray Reader::readFileData(unsigned index) const
{
    if (index >= d->files.size())
        throw std::out_of_range("vze entry index out of range");
    return d->files[index].second;
}

QByteArray Reader::readFileData(QString const& path) const
{
    for (auto const& file : d->files) {
        if (file.first == path)
            return file.second;
    }
    throw std::out_of_range("vze container has no such file");
}

} // namespace core::video::effects::vze
