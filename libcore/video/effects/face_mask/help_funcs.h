#pragma once

#include "libcore/video/effects/face_mask/opengl_type.h"

#include <vector>

namespace core::video::effects::face_modifications::helpFuncs {

// Bytes per pixel: 4 for RGBA and BGRA; anything else throws std::invalid_argument "Unknown pixel type".
int samplesPerPixel(PixelType pixelType);

// Blending for source colours premultiplied by their alpha.
void enableBlendFuncsForARGBPremultiplied(core::gl::Functions* functions);

// Every error OpenGL has recorded since the last query, oldest first, which clears them. The wrappers leave
// OpenGL's error state alone; their owner asks here after building its objects and after each draw.
std::vector<GLenum> takeGLErrors(core::gl::Functions* functions);

} // namespace core::video::effects::face_modifications::helpFuncs
