#pragma once

#include <QSharedPointer>

#include <cstdint>
#include <string>

namespace Json {
class Value;
}
namespace core::video::source::info {
class Info;
enum class Type : std::int32_t;
} // namespace core::video::source::info

// How answers and notifications name a source and describe it. UI thread (the window captions and the IP camera
// settings are read).
namespace core::api::json {

// The protocol's name of a source kind ("webcam", "mediafile", "desktop", ...); empty for kind 12 and for values
// outside the table.
std::string sourceTypeApiName(core::video::source::info::Type type);
// The "config" object of a source of that descriptor: the colour, camera name, file path, capture area, window
// caption, IP camera name and URL (without user name and password), web-video URL or phone name. A null value
// for the kinds that have none.
Json::Value sourceConfig(core::video::source::info::Info const& info);

} // namespace core::api::json
