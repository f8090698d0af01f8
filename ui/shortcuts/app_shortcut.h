#pragma once

namespace ui::shortcuts {

// The application's shortcuts, by the number under which they are stored.
enum AppShortcut : int
{
    // Two keys: index 0 the previous slide, index 1 the next.
    prev_next_presentation_slide = 8,
};

} // namespace ui::shortcuts
