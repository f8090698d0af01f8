#pragma once

#include <QByteArray>

#include <json/json.h>

#include <memory>
#include <string>

namespace core::video::effects {

// Reads one JSON document of a package member; false when the bytes are no JSON. Comments are dropped.
inline bool parseJson(QByteArray const& bytes, Json::Value& root)
{
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> const reader(builder.newCharReader());
    std::string errors;
    return reader->parse(bytes.constData(), bytes.constData() + bytes.size(), &root, &errors);
}

} // namespace core::video::effects
