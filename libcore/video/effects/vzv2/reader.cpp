/*
 * Opens a package as a ZIP archive under a fixed inflation cap and hands out its members, then
 * builds two lookups on top: the preview picture and the engine type for a kind's name. Reader
 * itself only forwards to the archive object it owns, which lives exactly as long as the reader.
 */
#include "libcore/video/effects/vzv2/reader.h"

#include "libcore/misc/image_reader.h"
#include "libcore/misc/zip_reader.h"

#include <QBuffer>
#include <QImageReader>

#include <map>
#include <stdexcept>

namespace core::video::effects::vzv2 {

namespace {

// Packages are outside input: what one may inflate to is held to the cap, so a crafted archive cannot make the
// catalogue's worker or an effect factory take gigabytes.
core::misc::ZipLimits packageLimits()
{
    return core::misc::ZipLimits::withCap(maxPackageInflated);
}

} // namespace

struct Reader::Impl
{
    // The archive is opened while the Reader is being constructed, so a failure to open it
    // surfaces there and no half-open reader exists.
    explicit Impl(QString const& path) : zip(path, packageLimits()) {}
    explicit Impl(QByteArray const& data) : zip(data, packageLimits()) {}

    core::misc::ZipReader zip;
};

Reader::Reader(QString const& path) : d(std::make_unique<Impl>(path)) {}

Reader::Reader(QByteArray const& data) : d(std::make_unique<Impl>(data)) {}

Reader::~Reader() = default;

int Reader::fileCount() const
{
    return d->zip.fileCount();
}

QString Reader::fileName(unsigned index) const
{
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

QImage readThumbnail(Reader const& reader)
{
    QByteArray bytes;
    // Only an exception leads on to the small picture. A large one that is present but damaged
    // reads as empty bytes, does not throw, and so ends as a picture that does not decode. When
    // both are missing, the caller gets one message in place of the archive's own.
    try {
        bytes = reader.readFileData(QStringLiteral("images/thumbnail/large.jpg"));
    } catch (std::runtime_error const&) {
        try {
            bytes = reader.readFileData(QStringLiteral("images/thumbnail/small.jpg"));
        } catch (std::runtime_error const&) {
            throw std::runtime_error("Vzv effect does not contain preview image.");
        }
    }
    // A few bytes of header can claim a picture of gigabytes; such a preview counts as one that does not decode.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Asks for the size the header declares, without decoding the pixels.
    auto const declared = QImageReader(&buffer).size();
    // A side of 4096 still passes and 4097 does not. When the format reports no size, the check is
    // skipped and the loader below decides.
    if (declared.isValid() && (declared.width() > maxPreviewSide || declared.height() > maxPreviewSide))
        return QImage();
    return core::misc::ImageReader::loadFromData(bytes);
}

EngineType vzv2TypeFromString(QString const& text)
{
    // Two texts share the Object type, so the result alone cannot tell a full-frame object from a
    // placed one; a caller that needs the difference has to keep the text.
    std::map<QString, EngineType> const kinds{
        {QStringLiteral("object"), EngineType::Object},
        {QStringLiteral("fullscreen_object"), EngineType::Object},
        {QStringLiteral("animation"), EngineType::Animation},
        {QStringLiteral("face"), EngineType::Face},
        {QStringLiteral("lowers"), EngineType::Lowers},
        {QStringLiteral("face_modifications"), EngineType::FaceModifications},
        {QStringLiteral("group"), EngineType::Group},
    };
    auto const found = kinds.find(text);
    // There is no default kind: "Object" with a capital, or an empty text, throws as well.
    if (found == kinds.end())
        throw std::runtime_error("Unsupported vzv2 effect type: " + text.toStdString());
    return found->second;
}

} // namespace core::video::effects::vzv2
