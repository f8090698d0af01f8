#include "libcore/video/source/info/none_info.h"

namespace core::video::source::info {

NoneInfo::NoneInfo() : DurationInfo(Type::None, QString()) {}

NoneInfo::~NoneInfo() = default;

} // namespace core::video::source::info

#include "moc_none_info.cpp"
