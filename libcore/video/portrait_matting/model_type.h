#pragma once

namespace core::video::portrait_matting {

// The matting models a preset may name. 0 names none: the live effect does not say which model it runs.
enum class ModelType : int
{
    None = 0,
    Auto = 1,
    Quality = 2,
    Speed = 3,
};

} // namespace core::video::portrait_matting
