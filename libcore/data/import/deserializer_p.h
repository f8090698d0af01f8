#pragma once

// The parts of the package reader shared by its files and reached by its tests. Everything here reads a parsed
// document whose values may be of any kind: a value of the wrong kind throws Json::Exception, which the callers of
// loadPreset's steps catch.

#include "libcore/info/records.h"

#include <json/value.h>

#include <QByteArray>
#include <QImage>
#include <QString>

#include <map>
#include <string>

namespace core::misc {
class ZipReader;
}

namespace core::data {

// The entries of one package as the reader of one preset takes them: each entry is inflated once however many
// objects name it, and an entry that is missing or fails to inflate reads as absent (empty), never as an error.
class PackageEntries
{
public:
    explicit PackageEntries(core::misc::ZipReader const& zip) : m_zip(zip) {}

    QByteArray bytes(QString const& name);
    // The entry decoded as a PNG (or JPEG) picture, null when it is absent, does not decode or is larger than the
    // picture bounds.
    QImage picture(QString const& name);

private:
    core::misc::ZipReader const& m_zip;
    std::map<QString, QByteArray> m_read;
};

// A PNG or JPEG picture within maxPackagePictureSide and maxPackagePicturePixels, or null.
QImage decodePackagePicture(QByteArray const& bytes);

// One element of a preset document's "layers".
core::info::LayerInfo jsonToLayer(Json::Value const& layer);

// The overlay objects of a preset document, appended to objects; payloads come from entries.
void jsonToObjects(Json::Value const& document, PackageEntries& entries, core::info::ObjectsInfo& objects);

namespace reading {

inline QString text(Json::Value const& value)
{
    return QString::fromStdString(value.asString());
}

// Defaulted reads: the default applies only when the member is absent; a null member reads as null.
inline QString text(Json::Value const& object, std::string const& key, char const* fallback = "")
{
    return QString::fromStdString(object.get(key, Json::Value(fallback)).asString());
}
inline std::string word(Json::Value const& object, std::string const& key, char const* fallback = "")
{
    return object.get(key, Json::Value(fallback)).asString();
}
inline int integer(Json::Value const& object, std::string const& key, int fallback)
{
    return object.get(key, Json::Value(fallback)).asInt();
}
inline bool boolean(Json::Value const& object, std::string const& key, bool fallback)
{
    return object.get(key, Json::Value(fallback)).asBool();
}
inline double real(Json::Value const& object, std::string const& key, double fallback)
{
    return object.get(key, Json::Value(fallback)).asDouble();
}
inline float single(Json::Value const& object, std::string const& key, float fallback)
{
    return object.get(key, Json::Value(fallback)).asFloat();
}

// A plain read: absent and null both give a null value. The object is const, so nothing is inserted.
inline Json::Value const& plain(Json::Value const& object, std::string const& key)
{
    return object[key];
}

// The elements of an array member, walked by index; absent and null have none, and any other kind than an array
// throws on the first index.
template <typename Visit> void forEachElement(Json::Value const& array, Visit&& visit)
{
    Json::ArrayIndex const count = array.size();
    for (Json::ArrayIndex i = 0; i < count; ++i)
        visit(array[i]);
}

} // namespace reading

} // namespace core::data
