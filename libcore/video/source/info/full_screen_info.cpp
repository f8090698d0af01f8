/*
 * Describes the whole desktop, named by the number of displays found at construction and compared
 * by the base's rules and the crop.
 */
#include "libcore/video/source/info/full_screen_info.h"

#include "libcore/misc/machine_info.h"

#include <QCoreApplication>

namespace core::video::source::info {
namespace {

QString fullScreenName()
{
    // An empty list is treated like a single display: 0 or 1 gives "Fullscreen", 2 or more "All
    // displays".
    if (core::misc::monitor::enumerate().size() < 2)
        return QCoreApplication::translate("Mix", "Fullscreen");
    return QCoreApplication::translate("Mix", "All displays");
}

} // namespace

FullScreenInfo::FullScreenInfo() : DurationInfo(Type::FullScreen, fullScreenName()) {}

FullScreenInfo::~FullScreenInfo() = default;

bool FullScreenInfo::compare(Info const* other) const
{
    return DurationInfo::compare(other) && sameCroppedRect(*this, *other);
}

} // namespace core::video::source::info

#include "moc_full_screen_info.cpp"
