#include "libcore/video/gl/utils.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/gl/functions.h"

#include <QtDebug>

namespace core::gl {

bool checkError(Functions* functions)
{
    if (!functions)
        return false;
    GLenum const code = functions->glGetError();
    if (code == GL_NO_ERROR)
        return false;
    VZ_LOG(P7::Error, logName()) << "Error code: " << code;
    return true;
}

QString logName()
{
    return QStringLiteral("OpenGL");
}

int getFormatPixelSize(unsigned format)
{
    switch (format) {
    case GL_RED:
    case GL_GREEN:
    case GL_BLUE:
    case GL_LUMINANCE:
        return 1;
    case GL_RG:
    case GL_RG8UI:
        return 2;
    case GL_RGB:
    case GL_BGR:
        return 3;
    case GL_RGBA:
    case GL_BGRA:
    case GL_RG16UI:
        return 4;
    default:
        qDebug() << "GL getFormatPixelSize(): unknown format" << format;
        return 4;
    }
}

unsigned getOptimalPixelType(unsigned format)
{
    return getFormatPixelSize(format) == 4 ? GL_UNSIGNED_INT_8_8_8_8_REV : GL_UNSIGNED_BYTE;
}

QString GLenumToString(unsigned value)
{
    switch (value) {
    case GL_COLOR_INDEX:
        return QStringLiteral("GL_COLOR_INDEX");
    case GL_STENCIL_INDEX:
        return QStringLiteral("GL_STENCIL_INDEX");
    case GL_DEPTH_COMPONENT:
        return QStringLiteral("GL_DEPTH_COMPONENT");
    case GL_RED:
        return QStringLiteral("GL_RED");
    case GL_GREEN:
        return QStringLiteral("GL_GREEN");
    case GL_BLUE:
        return QStringLiteral("GL_BLUE");
    case GL_ALPHA:
        return QStringLiteral("GL_ALPHA");
    case GL_RGB:
        return QStringLiteral("GL_RGB");
    case GL_RGBA:
        return QStringLiteral("GL_RGBA");
    case GL_LUMINANCE:
        return QStringLiteral("GL_LUMINANCE");
    case GL_LUMINANCE_ALPHA:
        return QStringLiteral("GL_LUMINANCE_ALPHA");
    default:
        return QStringLiteral("UNKNOWN");
    }
}

} // namespace core::gl
