#pragma once

namespace core::media::ndi {

// What a receiver asks of the sender's stream.
enum class Bandwidth
{
    // Full quality.
    Highest = 0,
    Lowest = 1,
};

} // namespace core::media::ndi
