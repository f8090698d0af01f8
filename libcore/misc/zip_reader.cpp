#include "libcore/misc/zip_reader.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtGui/private/qzipreader_p.h>

#include <array>
#include <optional>
#include <stdexcept>
#include <vector>

namespace core::misc {

namespace {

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

quint32 crc32(QByteArray const& data)
{
    static auto const table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 c = 0xffffffffu;
    for (char const byte : data)
        c = table[(c ^ quint8(byte)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

struct StoredEntry
{
    QString name;
    quint32 crc = 0;
};

// The entry names as the central directory stores them, in its order. QZipReader only hands out names it has
// tidied (leading "." and "/" eaten, the "/" of folders dropped), yet looks entries up by the stored name, so its own
// list can neither find some entries nor show what a name really says. Empty when the directory cannot be read.
std::vector<StoredEntry> storedEntries(QIODevice* device)
{
    constexpr qint64 endRecordSize = 22;
    constexpr qint64 maxCommentSize = 0xffff;
    constexpr qint64 directoryRecordSize = 46;
    qint64 const size = device->size();
    if (size < endRecordSize)
        return {};
    qint64 const tailStart = qMax<qint64>(0, size - endRecordSize - maxCommentSize);
    if (!device->seek(tailStart))
        return {};
    QByteArray const tail = device->read(size - tailStart);
    if (tail.size() != size - tailStart)
        return {};

    int endRecord = -1;
    for (int i = tail.size() - int(endRecordSize); i >= 0; --i) {
        if (tail.at(i) == 'P' && tail.at(i + 1) == 'K' && tail.at(i + 2) == 5 && tail.at(i + 3) == 6) {
            endRecord = i;
            break;
        }
    }
    if (endRecord < 0)
        return {};
    char const* end = tail.constData() + endRecord;
    quint16 const entryCount = readU16(end + 10);
    quint32 const directorySize = readU32(end + 12);
    quint32 const directoryOffset = readU32(end + 16);
    if (qint64(directoryOffset) + qint64(directorySize) > size || !device->seek(directoryOffset))
        return {};
    QByteArray const directory = device->read(directorySize);
    if (directory.size() != qint64(directorySize))
        return {};

    std::vector<StoredEntry> entries;
    qint64 pos = 0;
    for (int n = 0; n < entryCount; ++n) {
        if (pos + directoryRecordSize > directory.size())
            return {};
        char const* record = directory.constData() + pos;
        if (readU32(record) != 0x02014b50)
            return {};
        bool const utf8 = readU16(record + 8) & 0x0800;
        qint64 const nameLength = readU16(record + 28);
        qint64 const recordLength = directoryRecordSize + nameLength + readU16(record + 30) + readU16(record + 32);
        if (pos + recordLength > directory.size())
            return {};
        QByteArray const raw(record + directoryRecordSize, int(nameLength));
        entries.push_back({utf8 ? QString::fromUtf8(raw) : QString::fromLocal8Bit(raw), readU32(record + 16)});
        pos += recordLength;
    }
    return entries;
}

// The tidying QZipReader applies to a stored name before it reports it.
QString tidiedLikeQZipReader(QString name)
{
    name = QDir::fromNativeSeparators(name);
    int first = 0;
    while (first < name.size() && (name.at(first) == QLatin1Char('.') || name.at(first) == QLatin1Char('/')))
        ++first;
    int last = name.size();
    while (last > first && name.at(last - 1) == QLatin1Char('/'))
        --last;
    return name.mid(first, last - first);
}

// The names to list and, where our reading of the directory agrees with QZipReader's, each entry's CRC-32; where
// it disagrees, QZipReader's name is the one it can look up and the entry goes unchecked.
void readDirectory(QZipReader const& zip, QIODevice* device, QStringList& names,
                   std::vector<std::optional<quint32>>& crcs)
{
    QVector<QZipReader::FileInfo> const infos = zip.fileInfoList();
    std::vector<StoredEntry> const stored = storedEntries(device);
    bool const sameDirectory = stored.size() == size_t(infos.size());
    for (int i = 0; i < infos.size(); ++i) {
        if (sameDirectory && tidiedLikeQZipReader(stored[size_t(i)].name) == infos.at(i).filePath) {
            names << stored[size_t(i)].name;
            crcs.push_back(stored[size_t(i)].crc);
        } else {
            names << infos.at(i).filePath;
            crcs.push_back(std::nullopt);
        }
    }
}

} // namespace

struct ZipReader::Impl
{
    QByteArray data;
    std::unique_ptr<QBuffer> buffer;
    std::unique_ptr<QZipReader> zip;
    QStringList names;
    std::vector<std::optional<quint32>> crcs;

    // QZipReader hands out whatever it got when inflating fails; such bytes must not pass for the entry's contents.
    QByteArray contents(int index) const
    {
        QByteArray data = zip->fileData(names.at(index));
        if (crcs[size_t(index)] && crc32(data) != *crcs[size_t(index)])
            return {};
        return data;
    }

    ~Impl()
    {
        zip.reset();
        buffer.reset();
    }
};

ZipReader::ZipReader(QString const& filePath) : d(std::make_unique<Impl>())
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Did not open zip file to read.");
    if (!startsLikeZip(file.read(2)))
        throw std::runtime_error("Invalide zip file.");

    d->zip = std::make_unique<QZipReader>(filePath, QIODevice::ReadOnly);
    if (!d->zip->exists())
        throw std::runtime_error("Invalide zip file.");
    readDirectory(*d->zip, &file, d->names, d->crcs);
}

ZipReader::ZipReader(QByteArray const& data) : d(std::make_unique<Impl>())
{
    d->data = data;
    if (!startsLikeZip(d->data))
        throw std::runtime_error("It is not zip data.");
    d->buffer = std::make_unique<QBuffer>(&d->data);
    d->buffer->open(QIODevice::ReadOnly);
    d->zip = std::make_unique<QZipReader>(d->buffer.get());
    readDirectory(*d->zip, d->buffer.get(), d->names, d->crcs);
}

ZipReader::~ZipReader() = default;

int ZipReader::fileCount() const
{
    return d->names.size();
}

QString ZipReader::fileName(unsigned index) const
{
    return index < unsigned(d->names.size()) ? d->names.at(int(index)) : QString();
}

bool ZipReader::hasFile(QString const& name) const
{
    return d->names.contains(name, Qt::CaseSensitive);
}

bool ZipReader::isFileContains(QString const& name) const
{
    return hasFile(name);
}

QByteArray ZipReader::unzipFile(unsigned index) const
{
    if (index >= unsigned(d->names.size()))
        throw std::runtime_error("Zip file does not contain the file");
    return d->contents(int(index));
}

QByteArray ZipReader::unzipFile(QString const& name) const
{
    int const index = d->names.indexOf(name);
    if (index < 0)
        throw std::runtime_error("Zip does not contain the file " + name.toStdString());
    return d->contents(index);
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
