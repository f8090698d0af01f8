/*
 * Offers one set of GL calls over two back ends, the desktop 3.3 core table and Qt's OpenGL ES
 * functions. The constructor tries desktop first, falls back to ES and then reads the vendor.
 * After that the wrappers choose a table by isDesktop; where it is null they drop the call or
 * return a fallback that callers can tell from success or can ignore. Nothing here makes a context
 * current, so the right one must be current during construction and around the calls.
 */
#include "libcore/video/gl/functions.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/helpers/ui_thread.h"

#include <QColor>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_3_3_Core>
#include <QRect>
#include <QSet>
#include <QSize>

namespace core::gl {

namespace {

constexpr vz::log::Channel functionsLogModule = vz::log::Channel::Gl;

} // namespace

// The choice of back end, made once by the constructor. With a null context isDesktop stays true
// and desktop null, which the wrappers treat as an empty table.
struct Functions::Impl
{
    QOpenGLContext* context = nullptr;
    QOpenGLFunctions_3_3_Core* desktop = nullptr;
    // Owned here, unlike desktop and es, which are borrowed from the context and must not be
    // deleted or used after it is gone.
    std::unique_ptr<QOpenGLExtraFunctions> extra;
    QOpenGLFunctions* es = nullptr;
    // Names the back end and not the GL version of the driver: 0 for none, 3 for ES, 4 for
    // desktop.
    int version = 0;
    int vendor = VendorUnknown;
    bool isDesktop = true;
    bool infoLogged = false;
    vz::log::Channel logModule = functionsLogModule;

    // Ends with version 4 or 0, which is what the constructor's fallback test relies on.
    void initDesktopGL()
    {
        desktop = context->versionFunctions<QOpenGLFunctions_3_3_Core>();
        if (!desktop) {
            VZ_LOG(P7::Error, logModule) << "Unable to get GL functions";
            version = 0;
            return;
        }
        VZ_LOG(P7::Info, logModule) << "Desktop funcs found [OK]";
        // Has to succeed before logGLInfo, which already calls glGetString through this table.
        if (desktop->initializeOpenGLFunctions()) {
            logGLInfo();
            version = 4;
        } else {
            VZ_LOG(P7::Error, logModule) << "Unable to init GL functions";
            // The context owns the table; it is just not used.
            desktop = nullptr;
            version = 0;
        }
    }

    void initESGL()
    {
        // These functions cover the ES 2 calls; the ES 3 ones, such as sync objects, vertex arrays
        // and uniform blocks, go through extra.
        es = context->functions();
        if (!es) {
            VZ_LOG(P7::Error, logModule) << "Unable to get GL ES 2 functions";
            version = 0;
            return;
        }
        logGLInfo();
        extra = std::make_unique<QOpenGLExtraFunctions>(context);
        extra->initializeOpenGLFunctions();
        VZ_LOG(P7::Info, logModule) << "ES 3 funcs found [OK]";
        version = 3;
    }

    // The table chosen by isDesktop must not be null; callers check that first. A null answer from
    // GL becomes an empty string.
    QString string(GLenum name) const
    {
        GLubyte const* text = isDesktop ? desktop->glGetString(name) : es->glGetString(name);
        if (!text)
            return QString();
        return QString::fromLatin1(reinterpret_cast<char const*>(text));
    }

    // Only the UI thread logs it, and only once per table.
    void logGLInfo()
    {
        // The thread is tested before the flag is set, so a table built on another thread is not
        // marked as logged.
        if (infoLogged || !misc::helpers::isMainThread())
            return;
        infoLogged = true;
        VZ_LOG(P7::Info, logModule) << "GL_VENDOR: " << string(GL_VENDOR);
        VZ_LOG(P7::Info, logModule) << "GL_RENDERER: " << string(GL_RENDERER);
        VZ_LOG(P7::Info, logModule) << "GL_VERSION: " << string(GL_VERSION);
        VZ_LOG(P7::Info, logModule) << "GL_SHADING_LANGUAGE_VERSION: " << string(GL_SHADING_LANGUAGE_VERSION);
        QString extensions = QStringLiteral("EXTENSIONS: ");
        // The extensions come as a set, so their order in the log may differ from run to run.
        for (QByteArray const& name : context->extensions())
            extensions += QString::fromLatin1(name) + QLatin1Char(' ');
        VZ_LOG(P7::Info, logModule) << extensions;
    }
};

Functions::Functions(QOpenGLContext* context) : d(std::make_unique<Impl>())
{
    d->context = context;
    if (!context)
        return;
    d->initDesktopGL();
    // True just when the desktop attempt failed, as that leaves 0 and success leaves 4.
    if (d->version <= 3) {
        // Must come before initESGL: it logs through string(), which would otherwise go to the
        // null desktop table.
        d->isDesktop = false;
        d->desktop = nullptr;
        d->initESGL();
    }
    // At version 0 there is no table for string() to call, and the vendor stays VendorUnknown.
    if (d->version > 0)
        d->vendor = vendorFromString(d->string(GL_VENDOR));
}

Functions::~Functions() = default;

int Functions::version() const
{
    return d->version;
}

int Functions::vendor() const
{
    return d->vendor;
}

QOpenGLContext* Functions::context() const
{
    return d->context;
}

// Null on the desktop path and when ES could not be set up, so callers have to check it.
QOpenGLExtraFunctions* Functions::qGLExtraFunctions() const
{
    return d->extra.get();
}

// The order matters. Ignoring case, the last pattern also occurs inside the word Corporation, so a
// vendor whose string holds that word must be recognised by its own name before that test is
// reached.
int Functions::vendorFromString(QString const& vendor)
{
    if (vendor.contains(QLatin1String("NVIDIA"), Qt::CaseInsensitive))
        return VendorNvidia;
    if (vendor.contains(QLatin1String("Intel"), Qt::CaseInsensitive))
        return VendorIntel;
    if (vendor.contains(QLatin1String("AMD"), Qt::CaseInsensitive) ||
        vendor.contains(QLatin1String("ATI"), Qt::CaseInsensitive))
        return VendorAmd;
    // Means that a table exists but its string matched nothing, an empty string included;
    // VendorUnknown means that no string was read.
    return VendorOther;
}

QString Functions::frameBufferStatusToString(unsigned status) const
{
    switch (status) {
    case GL_FRAMEBUFFER_COMPLETE:
        return QStringLiteral("GL_FRAMEBUFFER_COMPLETE");
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
        return QStringLiteral("GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT");
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
        return QStringLiteral("GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT");
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER:
        return QStringLiteral("GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER");
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER:
        return QStringLiteral("GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER");
    case GL_FRAMEBUFFER_UNSUPPORTED:
        return QStringLiteral("GL_FRAMEBUFFER_UNSUPPORTED");
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
        return QStringLiteral("GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE");
    case GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS:
        return QStringLiteral("GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS");
    // Also reached for 0, which GL returns when the status check itself fails, and for the
    // fallback of glCheckFramebufferStatus.
    default:
        return QStringLiteral("UNKNOWN");
    }
}

// Entry points served by the desktop table or QOpenGLFunctions alike. A table of version 0 offers nothing.
#define VZ_GL_COMMON(call)                                                                                             \
    do {                                                                                                               \
        if (d->isDesktop) {                                                                                            \
            if (d->desktop)                                                                                            \
                d->desktop->call;                                                                                      \
        } else if (d->es) {                                                                                            \
            d->es->call;                                                                                               \
        }                                                                                                              \
    } while (false)

// The call is pasted behind the table pointer, so a wrapper can pass its own name and still reach
// Qt's method instead of itself. Both paths return, so the macro must be the last statement of a
// wrapper.
#define VZ_GL_COMMON_RETURN(call, fallback)                                                                            \
    do {                                                                                                               \
        if (d->isDesktop)                                                                                              \
            return d->desktop ? d->desktop->call : (fallback);                                                         \
        return d->es ? d->es->call : (fallback);                                                                       \
    } while (false)

// Entry points that the ES path takes from the extra table.
#define VZ_GL_EXTRA(call)                                                                                              \
    do {                                                                                                               \
        if (d->isDesktop) {                                                                                            \
            if (d->desktop)                                                                                            \
                d->desktop->call;                                                                                      \
        } else if (d->extra) {                                                                                         \
            d->extra->call;                                                                                            \
        }                                                                                                              \
    } while (false)

// The fallback is evaluated just when the table is missing.
#define VZ_GL_EXTRA_RETURN(call, fallback)                                                                             \
    do {                                                                                                               \
        if (d->isDesktop)                                                                                              \
            return d->desktop ? d->desktop->call : (fallback);                                                         \
        return d->extra ? d->extra->call : (fallback);                                                                 \
    } while (false)

// For calls whose caller needs to know whether a table took them. True says that the call was
// issued, not that GL accepted it; errors still have to be read with glGetError.
#define VZ_GL_EXTRA_DONE(call)                                                                                         \
    do {                                                                                                               \
        if (d->isDesktop) {                                                                                            \
            if (!d->desktop)                                                                                           \
                return false;                                                                                          \
            d->desktop->call;                                                                                          \
            return true;                                                                                               \
        }                                                                                                              \
        if (!d->extra)                                                                                                 \
            return false;                                                                                              \
        d->extra->call;                                                                                                \
        return true;                                                                                                   \
    } while (false)

// QColor's float getters give 0..1, the range GL expects.
void Functions::glClearColor(QColor const& color)
{
    VZ_GL_COMMON(glClearColor(color.redF(), color.greenF(), color.blueF(), color.alphaF()));
}

void Functions::glClear(GLbitfield mask)
{
    VZ_GL_COMMON(glClear(mask));
}

void Functions::glViewport(int x, int y, int width, int height)
{
    VZ_GL_COMMON(glViewport(x, y, width, height));
}

// The rect is passed on as it is. GL counts y from the bottom edge, so a rect measured from the
// top must be flipped by the caller.
void Functions::glViewport(QRect const& rect)
{
    glViewport(rect.x(), rect.y(), rect.width(), rect.height());
}

void Functions::glViewport(QSize const& size)
{
    glViewport(0, 0, size.width(), size.height());
}

void Functions::glScissor(int x, int y, int width, int height)
{
    VZ_GL_COMMON(glScissor(x, y, width, height));
}

// As with the viewport, y is not flipped.
void Functions::glScissor(QRect const& rect)
{
    glScissor(rect.x(), rect.y(), rect.width(), rect.height());
}

void Functions::glEnable(GLenum cap)
{
    VZ_GL_COMMON(glEnable(cap));
}

void Functions::glDisable(GLenum cap)
{
    VZ_GL_COMMON(glDisable(cap));
}

void Functions::glBlendFunc(GLenum sfactor, GLenum dfactor)
{
    VZ_GL_COMMON(glBlendFunc(sfactor, dfactor));
}

void Functions::glFrontFace(GLenum mode)
{
    VZ_GL_COMMON(glFrontFace(mode));
}

void Functions::glCullFace(GLenum mode)
{
    VZ_GL_COMMON(glCullFace(mode));
}

// Written out because it can use either ES table: extra first, and es where extra was not made.
void Functions::glFlush()
{
    if (d->isDesktop) {
        if (d->desktop)
            d->desktop->glFlush();
    } else if (d->extra) {
        d->extra->glFlush();
    } else if (d->es) {
        d->es->glFlush();
    }
}

// The fallback lets a loop that reads errors until GL_NO_ERROR finish when there is no table.
GLenum Functions::glGetError()
{
    VZ_GL_COMMON_RETURN(glGetError(), GLenum(GL_NO_ERROR));
}

// Without a table data is left as it was, so callers should set it beforehand.
void Functions::glGetIntegerv(GLenum pname, GLint* data)
{
    VZ_GL_COMMON(glGetIntegerv(pname, data));
}

QString Functions::glGetString(GLenum name)
{
    // Guards string(), which uses the table without checking it.
    if (d->isDesktop ? !d->desktop : !d->es)
        return QString();
    return d->string(name);
}

void Functions::glPixelStorei(GLenum pname, GLint param)
{
    VZ_GL_COMMON(glPixelStorei(pname, param));
}

// While a pixel pack buffer is bound, GL takes pixels as a byte offset into that buffer and not as
// an address.
void Functions::glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels)
{
    VZ_GL_COMMON(glReadPixels(x, y, width, height, format, type, pixels));
}

// Ids are not written when there is no table. Framebuffer starts its id at 0 for this reason and
// skips deletion while it is still 0.
void Functions::glGenFramebuffers(GLsizei n, GLuint* framebuffers)
{
    VZ_GL_COMMON(glGenFramebuffers(n, framebuffers));
}

// Binding to GL_FRAMEBUFFER sets the target for drawing and reading together. On desktop, 0 goes
// straight through as the default framebuffer.
void Functions::glBindFramebuffer(GLuint framebuffer)
{
    if (d->isDesktop) {
        if (d->desktop)
            d->desktop->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        return;
    }
    if (!d->es)
        return;
    // On ES the window system's framebuffer need not be 0.
    if (framebuffer == 0) {
        // Asks the current context, which is the one the bind will act on, and not the stored one.
        // With none current the id stays 0.
        QOpenGLContext* current = QOpenGLContext::currentContext();
        framebuffer = current ? current->defaultFramebufferObject() : 0;
    }
    d->es->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void Functions::glDeleteFramebuffers(GLsizei n, GLuint const* framebuffers)
{
    VZ_GL_COMMON(glDeleteFramebuffers(n, framebuffers));
}

void Functions::glFramebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level)
{
    VZ_GL_COMMON(glFramebufferTexture2D(target, attachment, textarget, texture, level));
}

// The fallback is an error code and not a status, so a comparison with GL_FRAMEBUFFER_COMPLETE
// fails as it should.
GLenum Functions::glCheckFramebufferStatus(GLenum target)
{
    VZ_GL_COMMON_RETURN(glCheckFramebufferStatus(target), GLenum(GL_INVALID_OPERATION));
}

// Not part of ES 2, hence the extra table.
void Functions::glDrawBuffers(GLsizei n, GLenum const* bufs)
{
    VZ_GL_EXTRA(glDrawBuffers(n, bufs));
}

void Functions::glGenTextures(GLsizei n, GLuint* textures)
{
    VZ_GL_COMMON(glGenTextures(n, textures));
}

void Functions::glDeleteTextures(GLsizei n, GLuint const* textures)
{
    VZ_GL_COMMON(glDeleteTextures(n, textures));
}

void Functions::glActiveTexture(GLenum texture)
{
    VZ_GL_COMMON(glActiveTexture(texture));
}

void Functions::glBindTexture(GLenum target, GLuint texture)
{
    VZ_GL_COMMON(glBindTexture(target, texture));
}

// The unit has to be selected first because a bind acts on the active unit, which stays selected
// afterwards. Pass GL_TEXTURE0 + n, not n.
void Functions::glActiveAndBind2DTexture(GLuint texture, GLenum unit)
{
    glActiveTexture(unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

// Null pixels allocate the texture without filling it, unless a pixel unpack buffer is bound; then
// the pointer is an offset into that buffer and null means its start.
void Functions::glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,
                             GLint border, GLenum format, GLenum type, void const* pixels)
{
    VZ_GL_COMMON(glTexImage2D(target, level, internalformat, width, height, border, format, type, pixels));
}

// Writes into storage that must already exist, for example from glTexImage2D; the region has to
// lie inside it.
bool Functions::glTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,
                                GLenum format, GLenum type, void const* pixels)
{
    VZ_GL_EXTRA_DONE(glTexSubImage2D(target, level, xoffset, yoffset, width, height, format, type, pixels));
}

void Functions::glTexParameteri(GLenum target, GLenum pname, GLint param)
{
    VZ_GL_COMMON(glTexParameteri(target, pname, param));
}

// How many floats are read depends on pname: a border colour takes four.
void Functions::glTexParameterfv(GLenum target, GLenum pname, GLfloat const* params)
{
    VZ_GL_COMMON(glTexParameterfv(target, pname, params));
}

// The source is the framebuffer bound for reading, and the target is the texture bound on the
// active unit.
void Functions::glCopyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y,
                                    GLsizei width, GLsizei height)
{
    VZ_GL_COMMON(glCopyTexSubImage2D(target, level, xoffset, yoffset, x, y, width, height));
}

void Functions::glGenBuffers(GLsizei n, GLuint* buffers)
{
    VZ_GL_COMMON(glGenBuffers(n, buffers));
}

void Functions::glBindBuffer(GLenum target, GLuint buffer)
{
    VZ_GL_COMMON(glBindBuffer(target, buffer));
}

// Replaces the whole storage of the bound buffer. Null data reserves the size and leaves the
// contents undefined.
void Functions::glBufferData(GLenum target, GLsizeiptr size, void const* data, GLenum usage)
{
    VZ_GL_COMMON(glBufferData(target, size, data, usage));
}

// The range must lie within the size given to glBufferData, which this call cannot enlarge.
void Functions::glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, void const* data)
{
    VZ_GL_COMMON(glBufferSubData(target, offset, size, data));
}

void Functions::glDeleteBuffers(GLsizei n, GLuint const* buffers)
{
    VZ_GL_COMMON(glDeleteBuffers(n, buffers));
}

// Also binds the buffer to the general target, so a following glBufferSubData on that target
// writes to it.
void Functions::glBindBufferBase(GLenum target, GLuint index, GLuint buffer)
{
    VZ_GL_EXTRA(glBindBufferBase(target, index, buffer));
}

// For uniform buffers the offset must be a multiple of GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT.
void Functions::glBindBufferRange(GLenum target, GLuint index, GLuint buffer, GLintptr offset, GLsizeiptr size)
{
    VZ_GL_EXTRA(glBindBufferRange(target, index, buffer, offset, size));
}

void* Functions::glMapBuffer(GLenum target, GLenum access)
{
    // OpenGL ES 3 has only the ranged mapping.
    if (d->isDesktop && d->desktop)
        return d->desktop->glMapBuffer(target, access);
    // Callers that also run on ES have to use glMapBufferRange instead.
    return nullptr;
}

// Takes access bits, not the enum of glMapBuffer. Null stands for a missing table as well as for a
// mapping that GL refused.
void* Functions::glMapBufferRange(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access)
{
    VZ_GL_EXTRA_RETURN(glMapBufferRange(target, offset, length, access), nullptr);
}

// GL's own result, which tells whether the contents survived the mapping, is not passed on.
bool Functions::glUnmapBuffer(GLenum target)
{
    VZ_GL_EXTRA_DONE(glUnmapBuffer(target));
}

// On false the ids are not written. Vertex arrays are not shared between contexts, so they must be
// bound and deleted on the context that made them.
bool Functions::glGenVertexArrays(GLsizei n, GLuint* arrays)
{
    VZ_GL_EXTRA_DONE(glGenVertexArrays(n, arrays));
}

bool Functions::glBindVertexArray(GLuint array)
{
    VZ_GL_EXTRA_DONE(glBindVertexArray(array));
}

bool Functions::glDeleteVertexArrays(GLsizei n, GLuint const* arrays)
{
    VZ_GL_EXTRA_DONE(glDeleteVertexArrays(n, arrays));
}

// With a buffer bound to GL_ARRAY_BUFFER the pointer is a byte offset into it. That buffer is
// remembered at this call, so bind it first; later binds do not change the attribute.
void Functions::glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                      void const* pointer)
{
    VZ_GL_COMMON(glVertexAttribPointer(index, size, type, normalized, stride, pointer));
}

void Functions::glEnableVertexAttribArray(GLuint index)
{
    VZ_GL_COMMON(glEnableVertexAttribArray(index));
}

void Functions::glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    VZ_GL_COMMON(glDrawArrays(mode, first, count));
}

// With an element buffer bound, indices is a byte offset into it. That binding is part of the
// vertex array, so binding another array changes the index source too.
void Functions::glDrawElements(GLenum mode, GLsizei count, GLenum type, void const* indices)
{
    VZ_GL_COMMON(glDrawElements(mode, count, type, indices));
}

// GL itself returns 0 on failure, so one test by the caller covers both cases.
GLuint Functions::glCreateShader(GLenum type)
{
    VZ_GL_COMMON_RETURN(glCreateShader(type), GLuint(0));
}

// A null length means that the strings end in a zero byte.
void Functions::glShaderSource(GLuint shader, GLsizei count, char const* const* string, GLint const* length)
{
    if (d->isDesktop) {
        if (d->desktop)
            d->desktop->glShaderSource(shader, count, string, length);
    } else if (d->es) {
        // QOpenGLFunctions declares the sources without their inner const; it does not write to them.
        d->es->glShaderSource(shader, count, const_cast<char const**>(string), length);
    }
}

void Functions::glCompileShader(GLuint shader)
{
    VZ_GL_COMMON(glCompileShader(shader));
}

void Functions::glAttachShader(GLuint program, GLuint shader)
{
    VZ_GL_COMMON(glAttachShader(program, shader));
}

void Functions::glDetachShader(GLuint program, GLuint shader)
{
    VZ_GL_COMMON(glDetachShader(program, shader));
}

// A shader still attached to a program is just marked, and goes away once it is detached.
void Functions::glDeleteShader(GLuint shader)
{
    VZ_GL_COMMON(glDeleteShader(shader));
}

GLuint Functions::glCreateProgram()
{
    VZ_GL_COMMON_RETURN(glCreateProgram(), GLuint(0));
}

void Functions::glLinkProgram(GLuint program)
{
    VZ_GL_COMMON(glLinkProgram(program));
}

void Functions::glUseProgram(GLuint program)
{
    VZ_GL_COMMON(glUseProgram(program));
}

void Functions::glDeleteProgram(GLuint program)
{
    VZ_GL_COMMON(glDeleteProgram(program));
}

// GL gives -1 for a name that is not active in the program, and the glUniform calls silently
// ignore that location, so the fallback needs no special case.
GLint Functions::glGetUniformLocation(GLuint program, char const* name)
{
    VZ_GL_COMMON_RETURN(glGetUniformLocation(program, name), GLint(-1));
}

// Like the float setters below, acts on the program in use, so glUseProgram comes first.
void Functions::glUniform1i(GLint location, GLint v0)
{
    VZ_GL_COMMON(glUniform1i(location, v0));
}

void Functions::glUniform1f(GLint location, GLfloat v0)
{
    VZ_GL_COMMON(glUniform1f(location, v0));
}

void Functions::glUniform2f(GLint location, GLfloat v0, GLfloat v1)
{
    VZ_GL_COMMON(glUniform2f(location, v0, v1));
}

void Functions::glUniform3f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2)
{
    VZ_GL_COMMON(glUniform3f(location, v0, v1, v2));
}

void Functions::glUniform4f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3)
{
    VZ_GL_COMMON(glUniform4f(location, v0, v1, v2, v3));
}

// The fallback equals GL's answer for an unknown block, and must not be passed on as an index.
GLuint Functions::glGetUniformBlockIndex(GLuint program, char const* uniformBlockName)
{
    VZ_GL_EXTRA_RETURN(glGetUniformBlockIndex(program, uniformBlockName), GLuint(GL_INVALID_INDEX));
}

// Linking resets the bindings of a program to 0, so this has to be repeated after a new link.
void Functions::glUniformBlockBinding(GLuint program, GLuint uniformBlockIndex, GLuint uniformBlockBinding)
{
    VZ_GL_EXTRA(glUniformBlockBinding(program, uniformBlockIndex, uniformBlockBinding));
}

void Functions::glGetActiveUniformBlockiv(GLuint program, GLuint uniformBlockIndex, GLenum pname, GLint* params)
{
    VZ_GL_EXTRA(glGetActiveUniformBlockiv(program, uniformBlockIndex, pname, params));
}

// Names that are not active come back as GL_INVALID_INDEX; the output array needs room for
// uniformCount entries.
void Functions::glGetUniformIndices(GLuint program, GLsizei uniformCount, char const* const* uniformNames,
                                    GLuint* uniformIndices)
{
    VZ_GL_EXTRA(glGetUniformIndices(program, uniformCount, uniformNames, uniformIndices));
}

// One bad index makes GL reject the whole query and write nothing, so check the result of
// glGetUniformIndices first.
void Functions::glGetActiveUniformsiv(GLuint program, GLsizei uniformCount, GLuint const* uniformIndices, GLenum pname,
                                      GLint* params)
{
    VZ_GL_EXTRA(glGetActiveUniformsiv(program, uniformCount, uniformIndices, pname, params));
}

// Null stands for a missing table and for a failed call alike.
GLsync Functions::glFenceSync(GLenum condition, GLbitfield flags)
{
    VZ_GL_EXTRA_RETURN(glFenceSync(condition, flags), GLsync(nullptr));
}

// GL ignores a null sync.
void Functions::glDeleteSync(GLsync sync)
{
    VZ_GL_EXTRA(glDeleteSync(sync));
}

// bufSize counts GLint elements, not bytes.
void Functions::glGetSynciv(GLsync sync, GLenum pname, GLsizei bufSize, GLsizei* length, GLint* values)
{
    VZ_GL_EXTRA(glGetSynciv(sync, pname, bufSize, length, values));
}

// The timeout is in nanoseconds. GL_UNSIGNALED is not among the results GL gives here, so a caller
// that tests for the two signalled results takes the fallback as not signalled.
GLenum Functions::glClientWaitSync(GLsync sync, GLbitfield flags, GLuint64 timeout)
{
    VZ_GL_EXTRA_RETURN(glClientWaitSync(sync, flags, timeout), GLenum(GL_UNSIGNALED));
}

} // namespace core::gl
