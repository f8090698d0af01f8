/*
 * Defines the keying algorithm's virtual destructor and the overlay object total.
 */
#include "libcore/info/records.h"

namespace core::info {

chromakey::Algorithm::~Algorithm() = default;

std::uint64_t ObjectsInfo::objectsCount() const
{
    // The cast makes the sum 64-bit even where size_t is narrower.
    return std::uint64_t(texts.size()) + times.size() + effects.size() + draws.size() + lowerThirds.size();
}

} // namespace core::info
