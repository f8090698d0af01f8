/*
 * Drains OpenGL's pending errors and answers small questions about pixel formats. clearErrors
 * belongs before a step and checkError after it, since both read the same pending errors and
 * reading removes them. The pixel size in turn decides the pixel type.
 */
#include "libcore/video/gl/utils.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/gl/functions.h"

#include <QtDebug>

namespace core::gl {

namespace {

// OpenGL may hold one error per kind of fault; more than that means glGetError itself cannot be trusted (a lost
// context), and the drain stops rather than spin.
constexpr int kMaxPendingErrors = 8;

} // namespace

bool checkError(Functions* functions)
{
    if (!functions)
        return false;
    bool failed = false;
    // Every error the step raised is taken, so that none is left over for the next step's check.
    for (int taken = 0; taken < kMaxPendingErrors; ++taken) {
        GLenum const code = functions->glGetError();
        if (code == GL_NO_ERROR)
            break;
        VZ_LOG(P7::Error, logName()) << "Error code: " << code;
        failed = true;
    }
    return failed;
}

int clearErrors(Functions* functions)
{
    if (!functions)
        return 0;
    int taken = 0;
    for (; taken < kMaxPendingErrors; ++taken) {
        GLenum const code = functions->glGetError();
        if (code == GL_NO_ERROR)
            break;
        VZ_LOG(P7::Warning, logName()) << "Error code left by an earlier call: " << code;
    }
    // The loop gives up at kMaxPendingErrors, so a result of 8 can mean that errors are still
    // pending.
    return taken;
}

vz::log::Channel logName()
{
    return vz::log::Channel::Gl;
}

// Counts one byte per channel, so GL_BGR gives 3; GL_RG16UI has two channels of two bytes and
// gives 4.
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
    // The packed type keeps the first component in the lowest byte, which on a little-endian
    // machine is the same memory layout as GL_UNSIGNED_BYTE. GL_RGB has size 3 and gets bytes; an
    // unknown format counts as 4 and gets the packed type.
    return getFormatPixelSize(format) == 4 ? GL_UNSIGNED_INT_8_8_8_8_REV : GL_UNSIGNED_BYTE;
}

QString GLenumToString(unsigned value)
{
    // The set differs from that of getFormatPixelSize: GL_BGRA has a size there but reads UNKNOWN
    // here.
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
