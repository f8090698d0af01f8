#include "libcore/video/effects/face_mask/help_funcs.h"

#include "libcore/video/gl/functions.h"

#include <stdexcept>

namespace core::video::effects::face_modifications::helpFuncs {

int samplesPerPixel(PixelType pixelType)
{
    switch (pixelType) {
    case RGBA:
    case BGRA:
        return 4;
    }
    throw std::invalid_argument("Unknown pixel type");
}

void enableBlendFuncsForARGBPremultiplied(core::gl::Functions* functions)
{
    functions->glEnable(GL_BLEND);
    functions->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

std::vector<GLenum> takeGLErrors(core::gl::Functions* functions)
{
    std::vector<GLenum> errors;
    // A lost context reports GL_CONTEXT_LOST on every call; the bound keeps the loop from running forever.
    for (int i = 0; i < 32; ++i) {
        GLenum const error = functions->glGetError();
        if (error == GL_NO_ERROR)
            break;
        errors.push_back(error);
    }
    return errors;
}

} // namespace core::video::effects::face_modifications::helpFuncs
