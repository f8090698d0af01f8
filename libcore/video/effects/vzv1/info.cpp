#include "libcore/video/effects/vzv1/info.h"

#include "libcore/video/effects/vzv1/reader.h"

#include <QByteArray>
#include <QFile>

#include <stdexcept>

namespace core::video::effects::vzv1 {

namespace {

// Descriptions hold five short attributes. Their values are decoded as HTML, which costs many times the text's size,
// so a description far beyond any real one is refused rather than decoded.
constexpr int maxDescriptionSize = 1 << 20;

// Text members end at their first NUL byte.
QString memberText(QByteArray const& bytes)
{
    int const end = bytes.indexOf('\0');
    return QString::fromUtf8(bytes.constData(), end < 0 ? bytes.size() : end);
}

} // namespace

Info generateInfoByEffectData(QByteArray const& data, bool skipThumbnail)
{
    Reader const reader(data);
    QByteArray const bytes = reader.readFileData(QStringLiteral("Effect.xml"));
    if (bytes.size() > maxDescriptionSize) {
        throw std::runtime_error("Effect.xml is too large");
    }
    QString const description = memberText(bytes);

    Info info;
    if (!skipThumbnail) {
        info.thumbnail = readThumbnail(reader);
    }
    info.name = extractVzv1AttributeValue(QStringLiteral("Name"), description);
    info.category = extractVzv1AttributeValue(QStringLiteral("Category"), description);
    info.subcategory = extractVzv1AttributeValue(QStringLiteral("Subcategory"), description);
    info.author = extractVzv1AttributeValue(QStringLiteral("Author"), description);
    info.creationDate = extractVzv1AttributeValue(QStringLiteral("CreationDate"), description);
    info.type = vzv1TypeFromSubcategory(info.subcategory);
    // A border package that carries an animation script is shown and created as an animated object effect.
    if (info.type == EngineType::Border && reader.isFileContains(QStringLiteral("AnimationFiles.xml"))) {
        info.type = EngineType::Object;
    }
    return info;
}

Info generateInfoByEffectPath(QString const& path, bool skipThumbnail)
{
    if (!path.endsWith(QStringLiteral(".vzv"), Qt::CaseSensitive)) {
        throw std::runtime_error("It is not vzv effect.");
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("vzv file has not open.");
    }
    if (file.size() > maxPackageSize) {
        throw std::runtime_error("Effect file is too large");
    }
    return generateInfoByEffectData(file.readAll(), skipThumbnail);
}

} // namespace core::video::effects::vzv1
