/*
 * Sets the type and the translated name, which is looked up once, at construction, in the language
 * then installed.
 */
#include "libcore/video/source/info/cursor_area_info.h"

#include <QCoreApplication>

namespace core::video::source::info {

CursorAreaInfo::CursorAreaInfo()
    : DurationInfo(Type::CursorArea, QCoreApplication::translate("Mix", "Area around cursor"))
{}

CursorAreaInfo::~CursorAreaInfo() = default;

} // namespace core::video::source::info

#include "moc_cursor_area_info.cpp"
