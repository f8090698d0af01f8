#include "libcore/video/effects/info_loader.h"

#include "libcore/video/effects/vzv2/info.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <stdexcept>
#include <string>

namespace core::video::effects {

namespace {

Info infoFromVzv2(QByteArray const& data)
{
    auto const package = vzv2::generateInfoByData(data, false);
    Info info;
    info.defaultThumbnail = package.thumbnail;
    info.name = package.name;
    info.authors = package.author;
    info.category = ::chooseCategory(package);
    info.subcategory = package.subcategory;
    info.foreignId = package.foreignId;
    info.format = QStringLiteral("vzv");
    return info;
}

} // namespace

Info generateInfoFromData(QByteArray const& data)
{
    auto const hash = calculateHash(data);
    std::string errors;
    try {
        auto info = infoFromVzv2(data);
        info.hash = hash;
        return info;
    } catch (std::runtime_error const& error) {
        errors += std::string("vzv2 parse error: ") + error.what() + "\n";
    }
    // The older formats have no readers in this build; their lines keep the report in the order formats are tried.
    errors += "vzv1 parse error: vzv1 packages are not supported yet\n";
    errors += "vze parse error: vze packages are not supported yet\n";
    throw std::runtime_error(errors);
}

Info generateInfoFromFile(QString const& path)
{
    auto const header = "File '" + path.toUtf8().toStdString() + "' is not valid effect.\n";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(header + " File has not been open.");
    try {
        auto info = generateInfoFromData(file.readAll());
        info.path = path;
        return info;
    } catch (std::runtime_error const& error) {
        throw std::runtime_error(header + error.what());
    }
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
