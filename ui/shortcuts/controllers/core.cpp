/*
 * Owns one video::Core, built from the two pointers given; videoCore() lends a pointer that is
 * valid while this object lives.
 */
#include "ui/shortcuts/controllers/core.h"

#include "core/facade/facades.h"
#include "ui/shortcuts/controllers/video/core.h"

namespace ui::shortcuts::controllers {

Core::Core(::core::facade::Facades* core, AppShortcutManager* shortcuts)
    : m_video(std::make_unique<video::Core>(core, shortcuts))
{}

Core::~Core() = default;

video::Core* Core::videoCore() const
{
    return m_video.get();
}

} // namespace ui::shortcuts::controllers
