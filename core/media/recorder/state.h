#pragma once

#include <cstdint>

namespace core::media::recorder {

// The states of a movie recording, as the back end reports them; the values are kept by the front end and the UI.
enum class State : std::int32_t
{
    // start() was called and the writer thread is opening the file; frames and sound are already taken.
    Starting = 0,
    // The file is open; frames and sound are taken.
    Recording = 1,
    // stop() was called; the writer thread writes what is queued and finishes the file.
    Stopping = 2,
    // Nothing runs; the state of a new back end.
    Stopped = 3,
    // Nothing is taken; what was queued before the pause is still written.
    Paused = 4,
};

} // namespace core::media::recorder
