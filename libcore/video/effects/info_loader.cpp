#include "libcore/video/effects/info_loader.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/files.h"
#include "libcore/misc/image_reader.h"
#include "libcore/misc/storage_location.h"
#include "libcore/misc/tsan_annotations.h"
#include "libcore/video/effects/vzv2/effect_creator.h"
#include "libcore/video/effects/vzv2/info.h"
#include "libcore/video/effects/vzv2/reader.h"
#ifdef VZ_EFFECTS_HAVE_VZV1
#include "libcore/video/effects/vzv1/info.h"
#endif
#ifdef VZ_EFFECTS_HAVE_VZE
#include "libcore/video/effects/vze/info.h"
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTextStream>

#include <exception>
#include <map>
#include <stdexcept>
#include <string>

namespace core::video::effects {

namespace {

// A picture that claims more than this on either side is taken as one that does not decode: its pixels alone would
// take gigabytes, and an effect is drawn over a frame of at most a few thousand pixels.
constexpr int maxSourceImageSide = 16384;
// The picture goes into the package unchanged, beside the previews and the description; one that would make a
// package the package reader refuses to inflate again is refused before anything is written.
constexpr qint64 maxSourceFileSize = vzv2::maxPackageInflated - (qint64(16) << 20);

// What every format's description gives alike; each format adds what only it carries.
template <typename Package> Info commonInfo(Package const& package, QString const& format)
{
    Info info;
    info.defaultThumbnail = package.thumbnail;
    info.name = package.name;
    info.authors = package.author;
    info.category = ::chooseCategory(package);
    info.format = format;
    return info;
}

Info infoFromVzv2(QByteArray const& data)
{
    auto const package = vzv2::generateInfoByData(data, false);
    Info info = commonInfo(package, QStringLiteral("vzv"));
    info.subcategory = package.subcategory;
    info.foreignId = package.foreignId;
    return info;
}

#ifdef VZ_EFFECTS_HAVE_VZV1
Info infoFromVzv1(QByteArray const& data)
{
    auto const package = vzv1::generateInfoByEffectData(data, false);
    Info info = commonInfo(package, QStringLiteral("vzv"));
    // Packages of the company's own carry its legal name; the catalogue shows the product's.
    if (package.author == QLatin1String("Vezmora LLC"))
        info.authors = QStringLiteral("Vezmora");
    info.subcategory = package.subcategory;
    return info;
}
#endif

#ifdef VZ_EFFECTS_HAVE_VZE
Info infoFromVze(QByteArray const& data)
{
    return commonInfo(vze::generateInfoByEffectData(data, false), QStringLiteral("vze"));
}
#endif

// Tries one format; on refusal appends its line to the report.
template <typename Describe>
bool tryFormat(char const* format, Describe describe, QByteArray const& data, Info& info, std::string& errors)
{
    try {
        info = describe(data);
        return true;
    } catch (std::runtime_error const& error) {
        errors += std::string(format) + " parse error: " + error.what() + "\n";
        return false;
    }
}

bool declaresHugeImage(QString const& path, QByteArray const& format)
{
    auto const size = QImageReader(path, format).size();
    return size.isValid() && (size.width() > maxSourceImageSide || size.height() > maxSourceImageSide);
}

QImage decodeSource(QString const& path, ExtensionCustomEffects format)
{
    QImage image;
    switch (format) {
    case Png:
    case Gif:
        // The PNG hint is only a hint: the reader finds GIF content by itself and gives its first frame.
        if (!declaresHugeImage(path, "png"))
            image = misc::ImageReader::loadFromPath(path, "png");
        break;
    case Jpg:
        if (!declaresHugeImage(path, "jpg"))
            image = misc::ImageReader::loadFromPath(path, "jpg");
        break;
    case Webp: {
        if (declaresHugeImage(path, "webp"))
            break;
        QImageReader reader(path, "webp");
        reader.setAutoTransform(true);
        image = reader.read();
        break;
    }
    default:
        break;
    }
    if (image.isNull())
        return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

Info generateInfoFromData(QByteArray const& data)
{
    // The newest format first: the first that takes the bytes describes them, and the later ones are not tried.
    Info info;
    std::string errors;
    bool const described = tryFormat("vzv2", infoFromVzv2, data, info, errors)
#ifdef VZ_EFFECTS_HAVE_VZV1
                           || tryFormat("vzv1", infoFromVzv1, data, info, errors)
#endif
#ifdef VZ_EFFECTS_HAVE_VZE
                           || tryFormat("vze", infoFromVze, data, info, errors)
#endif
        ;
    if (!described) {
#ifndef VZ_EFFECTS_HAVE_VZV1
        errors += "vzv1 parse error: vzv1 packages are not supported by this build\n";
#endif
#ifndef VZ_EFFECTS_HAVE_VZE
        errors += "vze parse error: vze packages are not supported by this build\n";
#endif
        throw std::runtime_error(errors);
    }
    info.hash = calculateHash(data);
    return info;
}

Info generateInfoFromFile(QString const& path)
{
    auto const header = "File '" + path.toUtf8().toStdString() + "' is not valid effect.\n";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(header + " File has not been open.");
    // The read is bounded too, for a device or a file that grows meanwhile.
    QByteArray data;
    if (file.size() <= maxEffectFileSize)
        data = misc::readAtMost(file, maxEffectFileSize + 1);
    if (file.size() > maxEffectFileSize || data.size() > maxEffectFileSize)
        throw std::runtime_error(header + " File is too large to be an effect.");
    try {
        auto info = generateInfoFromData(data);
        info.path = path;
        return info;
    } catch (std::runtime_error const& error) {
        throw std::runtime_error(header + error.what());
    }
}

QString createInfoFile(QString const& path, ExtensionCustomEffects format)
{
    auto const header = "File '" + path.toUtf8().toStdString() + "' is not create effect.\n";
    auto const fail = [&header](char const* reason) { throw std::runtime_error(header + reason + "\n"); };

    QFileInfo const source(path);
    vzv2::EffectCreator::MetaInformation meta;
    meta.name = source.baseName();
    meta.author = QStringLiteral("Vezmora");
    meta.fullscreen = false;
    meta.sourceFormat = format;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(" File has not been open.");

    switch (format) {
    case Png:
    case Jpg:
        meta.type = EngineType::Object;
        meta.category = NoCategory;
        break;
    case Gif:
    case Webp:
        meta.type = EngineType::Animation;
        meta.category = Gifs;
        meta.subcategory = categoryName(Gifs);
        break;
    default:
        fail(" Unsupported format to create effect.");
    }
    meta.image = decodeSource(path, format);

    if (file.size() > maxSourceFileSize)
        fail(" The file cannot be converted to an effect.");
    vzv2::EffectCreator creator(meta);
    creator.addFile(QStringLiteral("images/main/") + source.fileName(), file.readAll());
    file.close();
    if (!creator.addProperties())
        fail(" It is not possible to create properties an effect.");

    auto const folder = misc::videoEffectFolder() + meta.subcategory;
    // With its parents: a first custom effect may come before the effects folder exists.
    misc::createFolder(folder);
    auto name = misc::removeReservedFileCharacters(meta.name);
    // A name of dots or reserved characters only would make a hidden ".vzv" that the catalogue's folder scans
    // never see again.
    if (name.isEmpty())
        name = QStringLiteral("effect");
    auto const target = QDir::fromNativeSeparators(misc::generateUniquePath(folder, name, QStringLiteral(".vzv")));

    bool saved = false;
    try {
        saved = creator.save(target);
    } catch (std::runtime_error const&) {
        saved = false;
    }
    if (!saved)
        fail(" The file cannot be converted to an effect.");
    return target;
}

struct InfoLoader::Impl
{
    QString path;
    QByteArray data;
    Info info;
    std::function<void(Info const&)> onSuccess;
    std::function<void(QString const&)> onFailure;

    Info describe()
    {
        if (!path.isEmpty()) {
            auto const kind = extensionType(QFileInfo(path).suffix());
            if (kind != Unsupported)
                path = createInfoFile(path, kind);
            return generateInfoFromFile(path);
        }
        if (data.isNull())
            throw std::runtime_error("Invalid data for loading effect");
        auto described = generateInfoFromData(data);
        described.data = data;
        return described;
    }
};

InfoLoader::InfoLoader(QString const& path) : d(std::make_unique<Impl>())
{
    d->path = path;
    misc::tsan::release(this);
}

InfoLoader::InfoLoader(QByteArray const& data) : d(std::make_unique<Impl>())
{
    d->data = data;
    misc::tsan::release(this);
}

InfoLoader::~InfoLoader() = default;

void InfoLoader::setCallback(std::function<void(Info const&)> callback)
{
    d->onSuccess = std::move(callback);
    misc::tsan::release(this);
}

void InfoLoader::setFailCallback(std::function<void(QString const&)> callback)
{
    d->onFailure = std::move(callback);
    misc::tsan::release(this);
}

QString InfoLoader::path() const
{
    return d->path;
}

Info const& InfoLoader::info() const
{
    return d->info;
}

void InfoLoader::load()
{
    bool described = false;
    try {
        d->info = d->describe();
        described = true;
    } catch (std::exception const& error) {
        VZ_LOG(P7::Error, vz::log::Channel::Effects) << QString::fromUtf8(error.what());
    }
    // The callbacks are the catalogue's; whatever they throw must not reach the pool's thread.
    try {
        if (described && d->onSuccess)
            d->onSuccess(d->info);
        else if (!described && d->onFailure)
            d->onFailure(d->path);
    } catch (std::exception const& error) {
        VZ_LOG(P7::Error, vz::log::Channel::Effects)
            << "An effect loader's callback failed: " << QString::fromUtf8(error.what());
    } catch (...) {
        VZ_LOG(P7::Error, vz::log::Channel::Effects) << "An effect loader's callback failed";
    }
}

void InfoLoader::run()
{
    // The loader is made and given its callbacks on one thread and handed to a pool thread through Qt's own locks,
    // which ThreadSanitizer does not see; the constructors and setters mark what they wrote as handed over.
    misc::tsan::acquire(this);
    load();
}

} // namespace core::video::effects

core::video::effects::CategoryType chooseCategory(core::video::effects::vzv2::Info const& info)
{
    using namespace core::video::effects;
    try {
        return categoryTypeByName(info.subcategory);
    } catch (std::runtime_error const&) {
    }
    try {
        return categoryTypeByName(info.category);
    } catch (std::runtime_error const&) {
    }
    return NoCategory;
}

#ifdef VZ_EFFECTS_HAVE_VZV1
core::video::effects::CategoryType chooseCategory(core::video::effects::vzv1::Info const& info)
{
    using namespace core::video::effects;
    static std::map<QString, CategoryType> const categories{
        {QStringLiteral("Eye Accessories"), FaceAccessories},
        {QStringLiteral("Hats & Hair"), FaceAccessories},
        {QStringLiteral("Masks"), FaceAccessories},
        {QStringLiteral("Flags"), Objects},
        {QStringLiteral("Fun"), Objects},
        {QStringLiteral("Holidays"), Objects},
        {QStringLiteral("Distortions"), Distortions},
        {QStringLiteral("Filters"), Filters},
        {QStringLiteral("Backgrounds"), Backgrounds},
        {QStringLiteral("Borders"), Borders},
        {QStringLiteral("Overlays"), Overlays},
        {QStringLiteral("Emoticons"), Emoticons},
        {QStringLiteral("Face Masks"), FaceMasks},
    };
    auto const found = categories.find(info.subcategory);
    if (found == categories.end())
        throw std::runtime_error("Invalid effect subcategory.");
    return found->second;
}
#endif

#ifdef VZ_EFFECTS_HAVE_VZE
core::video::effects::CategoryType chooseCategory(core::video::effects::vze::Info const& info)
{
    using namespace core::video::effects;
    switch (info.type) {
    case EngineType::Object:
        return Objects;
    case EngineType::Face:
        return FaceAccessories;
    default:
        throw std::runtime_error("Unsupported vze effect type.");
    }
}
#endif

#include "moc_info_loader.cpp"
