#include "libcore/video/effects/vzv2/info.h"

#include "libcore/misc/files.h"
#include "libcore/video/effects/vzv2/reader.h"

#include <QByteArray>
#include <QFile>

#include <rapidjson/document.h>

#include <stdexcept>
#include <string>

namespace core::video::effects::vzv2 {

namespace {

// When a key is repeated, its first occurrence counts; RapidJSON keeps the members in file order.
rapidjson::Value const* stringMember(rapidjson::Value const& object, char const* key)
{
    auto const member = object.FindMember(key);
    if (member == object.MemberEnd() || !member->value.IsString())
        return nullptr;
    return &member->value;
}

QString text(rapidjson::Value const& value)
{
    return QString::fromUtf8(value.GetString(), static_cast<int>(value.GetStringLength()));
}

QString requiredString(rapidjson::Value const& object, char const* key)
{
    auto const value = stringMember(object, key);
    if (!value)
        throw std::runtime_error(std::string("Did not find attribute '") + key + "' in effect description.");
    return text(*value);
}

} // namespace

Info generateInfoByData(QByteArray const& data, bool skipThumbnail)
{
    Reader reader(data);
    auto const description = reader.readFileData(QStringLiteral("effect.json"));

    rapidjson::Document document;
    // The iterative parser: a description nested a million levels deep must not exhaust a worker thread's stack.
    document.Parse<rapidjson::kParseIterativeFlag>(description.constData(),
                                                   static_cast<std::size_t>(description.size()));
    if (document.HasParseError() || !document.IsObject())
        throw std::runtime_error("json parser error");

    bool versionOk = false;
    auto const version = requiredString(document, "version").toInt(&versionOk);
    if (!versionOk || version != 2)
        throw std::runtime_error("Unsupported vzv effect version");

    Info info;
    if (!skipThumbnail)
        info.thumbnail = readThumbnail(reader);

    info.name = requiredString(document, "name");
    info.author = requiredString(document, "author");
    info.subcategory = requiredString(document, "subcategory");
    info.time = requiredString(document, "time");
    info.typeName = requiredString(document, "type");
    info.type = vzv2TypeFromString(info.typeName);

    if (auto const category = stringMember(document, "category"))
        info.category = text(*category);

    if (auto const foreignId = stringMember(document, "foreign_id"))
        info.foreignId = text(*foreignId).toInt(); // text that is no number gives 0
    return info;
}

Info generateInfoByEffectPath(QString const& path, bool skipThumbnail)
{
    if (!path.endsWith(QLatin1String(".vzv"), Qt::CaseSensitive))
        throw std::runtime_error("It is not vzv effect.");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("File has not be open.");
    // The read is bounded too, for a device or a file that grows meanwhile.
    QByteArray data;
    if (file.size() <= maxPackageFileSize)
        data = misc::readAtMost(file, maxPackageFileSize + 1);
    if (file.size() > maxPackageFileSize || data.size() > maxPackageFileSize)
        throw std::runtime_error("Vzv effect file is too large.");
    return generateInfoByData(data, skipThumbnail);
}

} // namespace core::video::effects::vzv2
