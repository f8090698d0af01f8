#pragma once

#include <cstdint>

namespace core::video::effects {

// The kind of an effect. Package readers map their type words onto it and the package writer maps it back, so the
// numbers are part of stored data: never renumber them.
enum class EngineType : std::int32_t
{
    None = 0,
    Object = 1,
    Animation = 2,
    Face = 3,
    // 4 is not used by any kind.
    Border = 5,
    Lowers = 6,
    FaceModifications = 7,
    Group = 8,
};

} // namespace core::video::effects
