/*
 * Gives layouts parentless construction and persistence that does nothing.
 */
#include "libcore/video/layout/layout.h"

namespace core::video::layout {

Layout::Layout() : QObject(nullptr) {}

Layout::~Layout() = default;

void Layout::loadFromSettings() {}

bool Layout::saveToSettings(bool)
{
    // Nothing to write counts as success.
    return true;
}

} // namespace core::video::layout

#include "moc_layout.cpp"
