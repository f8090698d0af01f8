#include "libcore/video/effects/vzv1/reader.h"

#include "libcore/license/data_signature.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/misc/image_reader.h"
#include "libcore/misc/simple_ciphers.h"
#include "libcore/misc/zip_reader.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QRegExp>
#include <QTextDocument>
#include <QTextStream>
#include <QUrl>
#include <QVariant>

#include <map>
#include <stdexcept>

namespace core::video::effects::vzv1 {

namespace {

// The regions after the enciphered archive: a reserved block and the signature, both covered by the signature.
constexpr int ReservedSize = 128;
constexpr int SignatureSize = 256;
constexpr int TailSize = ReservedSize + SignatureSize;
constexpr int BlockSize = 8;

// What one package may inflate to as a whole; its members are a description, a preview and the frames of one
// effect. The directory's declared sizes are checked against it before any member is inflated.
constexpr qint64 maxPackageInflated = qint64(256) << 20;

// Previews are thumbnails of a few hundred pixels; a picture that claims far more is treated as one that does not
// decode, rather than taking gigabytes for its pixels.
constexpr qint64 maxPreviewPixels = qint64(4096) * 4096;

core::misc::ZipReader openArchive(QByteArray const& data)
{
    if (data.size() > maxPackageSize) {
        throw std::runtime_error("Effect file is too large");
    }
    if (!core::license::isDataSigned(data)) {
        throw std::runtime_error("Effect signature verification failed");
    }
    if (data.size() < TailSize) {
        throw std::runtime_error("Corrupted file, size is too small");
    }
    int const enciphered = data.size() - TailSize;
    // An empty region holds no archive. A region that is not whole blocks cannot be deciphered at all; it is
    // refused here, before any trailer is read from it.
    if (enciphered == 0) {
        throw std::runtime_error("It is not zip data.");
    }
    if (enciphered % BlockSize != 0) {
        throw std::runtime_error("Corrupted data, padding is invalid");
    }
    QByteArray archive;
    try {
        archive = core::misc::blowfishDecrypt(data.constData(), enciphered);
    } catch (std::runtime_error const&) {
        // A pad count above 8, or one larger than the region that holds it: either way the padding is wrong.
        throw std::runtime_error("Corrupted data, padding is invalid");
    }
    return core::misc::ZipReader(archive, core::misc::ZipLimits::withCap(maxPackageInflated));
}

QByteArray readPackageFile(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("Did not open effect file.");
    }
    if (file.size() > maxPackageSize) {
        throw std::runtime_error("Effect file is too large");
    }
    return file.readAll();
}

// A rich-text document that loads nothing: the values come from packages of anyone, and HTML may name style
// sheets and images by path or address, which a plain document would open and read.
class InertDocument : public QTextDocument
{
protected:
    QVariant loadResource(int, QUrl const&) override { return {}; }
};

} // namespace

struct Reader::Impl
{
    explicit Impl(QByteArray const& data) : zip(openArchive(data)) {}

    core::misc::ZipReader zip;
};

Reader::Reader(QString const& path)
{
    VZ_LOG(P7::Debug, vz::log::Channel::Effects) << "Opening vzv1 effect " << path;
    d = std::make_unique<Impl>(readPackageFile(path));
}

Reader::Reader(QByteArray const& data) : d(std::make_unique<Impl>(data)) {}

Reader::~Reader() = default;

int Reader::fileCount() const
{
    return d->zip.fileCount();
}

QString Reader::fileName(unsigned index) const
{
    if (index >= static_cast<unsigned>(d->zip.fileCount())) {
        throw std::runtime_error("Zip file does not contain the file");
    }
    return d->zip.fileName(index);
}

QStringList Reader::fileNames(QRegExp const& pattern) const
{
    return d->zip.fileNames(pattern);
}

bool Reader::isFileContains(QString const& name) const
{
    return d->zip.isFileContains(name);
}

QByteArray Reader::readFileData(unsigned index) const
{
    return d->zip.unzipFile(index);
}

QByteArray Reader::readFileData(QString const& name) const
{
    return d->zip.unzipFile(name);
}

QString extractVzv1AttributeValue(QString const& name, QString const& text)
{
    // The name is one of our own fixed attribute names, so it goes into the pattern as it is.
    QRegExp const pattern(QStringLiteral("n=\"") + name + QStringLiteral("\" v=\"([^\"]*)\""), Qt::CaseSensitive,
                          QRegExp::RegExp);
    if (pattern.indexIn(text) < 0) {
        throw std::runtime_error("Did not find atribute \"" + name.toStdString() + "\" in Effect.xml");
    }
    InertDocument document;
    document.setHtml(pattern.cap(1));
    return document.toPlainText();
}

EngineType vzv1TypeFromSubcategory(QString const& subcategory)
{
    static std::map<QString, EngineType> const kinds{
        {QStringLiteral("Eye Accessories"), EngineType::Face}, {QStringLiteral("Hats & Hair"), EngineType::Face},
        {QStringLiteral("Masks"), EngineType::Face},           {QStringLiteral("Flags"), EngineType::Object},
        {QStringLiteral("Fun"), EngineType::Object},           {QStringLiteral("Holidays"), EngineType::Object},
        {QStringLiteral("Overlays"), EngineType::Object},      {QStringLiteral("Emoticons"), EngineType::Object},
        {QStringLiteral("Borders"), EngineType::Border},
    };
    auto const found = kinds.find(subcategory);
    if (found == kinds.end()) {
        throw std::runtime_error("Unsupported vzv1 effect type");
    }
    return found->second;
}

QImage readThumbnail(Reader const& reader)
{
    QByteArray bytes;
    if (reader.isFileContains(QStringLiteral("preview.png"))) {
        bytes = reader.readFileData(QStringLiteral("preview.png"));
    } else if (reader.isFileContains(QStringLiteral("preview.jpg"))) {
        bytes = reader.readFileData(QStringLiteral("preview.jpg"));
    } else {
        throw std::runtime_error("Vzv effect does not contain preview image.");
    }
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader probe(&buffer);
        QSize const size = probe.size();
        if (size.isValid() && qint64(size.width()) * size.height() > maxPreviewPixels) {
            return QImage();
        }
    }
    return core::misc::ImageReader::loadFromData(bytes);
}

} // namespace core::video::effects::vzv1
