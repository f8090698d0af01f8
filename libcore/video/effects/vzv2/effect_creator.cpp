/*
 * Collects a package's description and members in memory and writes them out as one ZIP archive.
 * The constructor copies the description, while addFile and addProperties fill a map keyed by
 * member name; nothing touches the disk before save. Save builds the JSON description and the
 * previews afresh from the stored data, then appends the map's members. Once the archive is open,
 * a failed step closes it and removes the file.
 */
#include "libcore/video/effects/vzv2/effect_creator.h"

#include "libcore/misc/zip_writer.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>

#include <json/json.h>

#include <map>
#include <stdexcept>

namespace core::video::effects::vzv2 {

namespace {

// Fits the image inside the size, keeps its proportions and centres it: 1920x1080 into 320x240
// becomes 320x180, drawn at (0, 30). The borders stay transparent, and a null image gives a wholly
// transparent preview, so the package still gets its picture members.
QByteArray previewPng(QImage const& image, QSize const& size)
{
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so the borders need this fill.
    canvas.fill(Qt::transparent);
    if (!image.isNull()) {
        auto const scaled = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&canvas);
        painter.drawImage((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2, scaled);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    canvas.save(&buffer, "PNG");
    return bytes;
}

std::string utf8(QString const& text)
{
    return text.toUtf8().toStdString();
}

} // namespace

QString vzv2EngineTypeToString(EngineType type, bool fullscreen)
{
    static std::map<EngineType, QString> const names{
        {EngineType::Object, QStringLiteral("object")},
        {EngineType::Animation, QStringLiteral("animation")},
        {EngineType::Face, QStringLiteral("face")},
        {EngineType::Lowers, QStringLiteral("lowers")},
        {EngineType::FaceModifications, QStringLiteral("face_modifications")},
        {EngineType::Group, QStringLiteral("group")},
    };
    // The flag counts for objects only; other kinds keep their plain name whatever it says.
    if (type == EngineType::Object && fullscreen)
        return QStringLiteral("fullscreen_object");
    auto const found = names.find(type);
    if (found == names.end())
        throw std::runtime_error("No vzv2 engine type");
    return found->second;
}

struct EffectCreator::Impl
{
    MetaInformation info;
    // QString's ordering (UTF-16 code units) decides the order of the members in the archive.
    std::map<QString, QByteArray> files;

    // Throws std::runtime_error through vzv2EngineTypeToString when the kind has no name; save
    // catches that.
    QByteArray effectDescription() const
    {
        Json::Value root(Json::objectValue);
        root["version"] = "2";
        root["name"] = utf8(info.name);
        root["author"] = utf8(info.author);
        root["subcategory"] = utf8(info.subcategory);
        // Month, day, year without padding: 3 July 2024 becomes "7.3.2024".
        root["time"] =
            utf8(QStringLiteral("%1.%2.%3").arg(info.time.month()).arg(info.time.day()).arg(info.time.year()));
        root["category"] = utf8(categoryName(info.category));
        root["type"] = utf8(vzv2EngineTypeToString(info.type, info.fullscreen));
        return QByteArray::fromStdString(root.toStyledString());
    }
};

EffectCreator::EffectCreator(MetaInformation const& info) : d(std::make_unique<Impl>())
{
    d->info = info;
}

EffectCreator::~EffectCreator() = default;

void EffectCreator::addFile(QString const& name, QByteArray const& bytes)
{
    d->files[name] = bytes;
}

// Stores its result under a fixed name in the same map as addFile, so whichever call comes last
// for "properties.json" wins.
bool EffectCreator::addProperties()
{
    auto const& image = d->info.image;
    if (image.isNull())
        return false;
    Json::Value root(Json::objectValue);
    Json::Value position(Json::arrayValue);
    position.append(0.0);
    position.append(0.0);
    Json::Value size(Json::arrayValue);
    size.append(0.5);
    size.append(0.5);
    root["position"] = position;
    root["size"] = size;
    // The casts keep the fraction: 640x480 gives 1.333, where integer division would give 1.
    root["canvas_aspect"] = static_cast<double>(image.width()) / static_cast<double>(image.height());
    if (d->info.sourceFormat != Unsupported) {
        auto const format = d->info.sourceFormat;
        root["animation_type"] = format == Gif ? "gif" : format == Webp ? "webp" : "";
        root["repeat"] = true;
    }
    d->files[QStringLiteral("properties.json")] = QByteArray::fromStdString(root.toStyledString());
    return true;
}

bool EffectCreator::save(QString const& path) const
{
    core::misc::ZipWriter writer(path);
    if (!writer.isOpen())
        return false;

    // Closing must come before removing: the archive is written on closing, so the opposite order
    // could leave a file behind. The constant false lets callers return the result directly.
    auto const discard = [&writer, &path]() {
        writer.closeZip();
        QFile::remove(path);
        return false;
    };

    QByteArray description;
    try {
        description = d->effectDescription();
    } catch (std::runtime_error const&) {
        return discard();
    }

    struct Preview
    {
        char const* name;
        QSize size;
    };
    static Preview const previews[] = {
        {"images/thumbnail/large.jpg", QSize(320, 240)},
        {"images/thumbnail/medium.jpg", QSize(100, 75)},
        {"images/thumbnail/small.jpg", QSize(72, 54)},
    };
    if (!writer.addEntry(QStringLiteral("effect.json"), description))
        return discard();
    for (auto const& preview : previews) {
        if (!writer.addEntry(QString::fromLatin1(preview.name), previewPng(d->info.image, preview.size)))
            return discard();
    }

    bool complete = true;
    // A failure only leaves the loop, because the closing step below serves both outcomes. It
    // tests closeZip first, so the archive is closed even when a member failed.
    for (auto const& [name, bytes] : d->files) {
        if (!writer.addEntry(name, bytes)) {
            complete = false;
            break;
        }
    }
    // The archive is written as it is closed, so a full disk shows only here.
    if (!writer.closeZip() || !complete) {
        QFile::remove(path);
        return false;
    }
    return true;
}

} // namespace core::video::effects::vzv2
