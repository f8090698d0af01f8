#pragma once

namespace core::media {

// How far a network stream shared by several layers has come.
enum class StreamState : int
{
    // Initial: nothing decoded yet.
    Connecting = 0,
    // The stream gave up or stopped answering; its layers show "IP camera is not responding".
    Failed = 1,
    // A decoded frame has been delivered.
    Playing = 2,
};

} // namespace core::media
