#pragma once

#include <qopengl.h>

#include <QString>

#include <memory>

class QColor;
class QOpenGLContext;
class QOpenGLExtraFunctions;
class QRect;
class QSize;

namespace core::gl {

// The OpenGL entry points of one QOpenGLContext: the desktop 3.3 core functions when the context offers them,
// else the OpenGL ES 3 functions. Built while its context is current; used only where that context, or one
// sharing objects with it, is current. Nothing in it is locked.
class Functions
{
public:
    enum Vendor
    {
        VendorUnknown = 0,
        VendorNvidia = 1,
        VendorIntel = 2,
        VendorAmd = 3,
        VendorOther = 4,
    };

    explicit Functions(QOpenGLContext* context);
    ~Functions();

    Functions(Functions const&) = delete;
    Functions& operator=(Functions const&) = delete;

    // 4: desktop 3.3 core functions, 3: ES 3 functions, 0: none (the table offers nothing then).
    int version() const;
    int vendor() const;
    QOpenGLContext* context() const;
    // The ES path's extra table; null on the desktop path.
    QOpenGLExtraFunctions* qGLExtraFunctions() const;
    QString frameBufferStatusToString(unsigned status) const;

    // The vendor number for a GL_VENDOR text: the first of NVIDIA, Intel, AMD, ATI found in it (any case).
    static int vendorFromString(QString const& vendor);

    // frame
    void glClearColor(QColor const& color);
    void glClear(GLbitfield mask);
    void glViewport(int x, int y, int width, int height);
    void glViewport(QRect const& rect);
    void glViewport(QSize const& size);
    void glScissor(int x, int y, int width, int height);
    void glScissor(QRect const& rect);
    void glEnable(GLenum cap);
    void glDisable(GLenum cap);
    void glBlendFunc(GLenum sfactor, GLenum dfactor);
    void glFrontFace(GLenum mode);
    void glCullFace(GLenum mode);
    void glFlush();
    GLenum glGetError();
    void glGetIntegerv(GLenum pname, GLint* data);
    // Read as Latin-1; a null string when OpenGL gives none.
    QString glGetString(GLenum name);
    void glPixelStorei(GLenum pname, GLint param);
    void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels);

    // framebuffers
    void glGenFramebuffers(GLsizei n, GLuint* framebuffers);
    // Always GL_FRAMEBUFFER; 0 is the context's default framebuffer object on the ES path.
    void glBindFramebuffer(GLuint framebuffer);
    void glDeleteFramebuffers(GLsizei n, GLuint const* framebuffers);
    void glFramebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level);
    GLenum glCheckFramebufferStatus(GLenum target);
    void glDrawBuffers(GLsizei n, GLenum const* bufs);

    // textures
    void glGenTextures(GLsizei n, GLuint* textures);
    void glDeleteTextures(GLsizei n, GLuint const* textures);
    void glActiveTexture(GLenum texture);
    void glBindTexture(GLenum target, GLuint texture);
    void glActiveAndBind2DTexture(GLuint texture, GLenum unit);
    void glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,
                      GLenum format, GLenum type, void const* pixels);
    bool glTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,
                         GLenum format, GLenum type, void const* pixels);
    void glTexParameteri(GLenum target, GLenum pname, GLint param);
    void glTexParameterfv(GLenum target, GLenum pname, GLfloat const* params);
    void glCopyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width,
                             GLsizei height);

    // buffers and vertex arrays
    void glGenBuffers(GLsizei n, GLuint* buffers);
    void glBindBuffer(GLenum target, GLuint buffer);
    void glBufferData(GLenum target, GLsizeiptr size, void const* data, GLenum usage);
    void glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, void const* data);
    void glDeleteBuffers(GLsizei n, GLuint const* buffers);
    void glBindBufferBase(GLenum target, GLuint index, GLuint buffer);
    void glBindBufferRange(GLenum target, GLuint index, GLuint buffer, GLintptr offset, GLsizeiptr size);
    void* glMapBuffer(GLenum target, GLenum access);
    void* glMapBufferRange(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access);
    // True whenever the call was made; OpenGL's own result is not passed on.
    bool glUnmapBuffer(GLenum target);
    bool glGenVertexArrays(GLsizei n, GLuint* arrays);
    bool glBindVertexArray(GLuint array);
    bool glDeleteVertexArrays(GLsizei n, GLuint const* arrays);
    void glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                               void const* pointer);
    void glEnableVertexAttribArray(GLuint index);
    void glDrawArrays(GLenum mode, GLint first, GLsizei count);
    void glDrawElements(GLenum mode, GLsizei count, GLenum type, void const* indices);

    // programs
    GLuint glCreateShader(GLenum type);
    void glShaderSource(GLuint shader, GLsizei count, char const* const* string, GLint const* length);
    void glCompileShader(GLuint shader);
    void glAttachShader(GLuint program, GLuint shader);
    void glDetachShader(GLuint program, GLuint shader);
    void glDeleteShader(GLuint shader);
    GLuint glCreateProgram();
    void glLinkProgram(GLuint program);
    void glUseProgram(GLuint program);
    void glDeleteProgram(GLuint program);
    GLint glGetUniformLocation(GLuint program, char const* name);
    void glUniform1i(GLint location, GLint v0);
    void glUniform1f(GLint location, GLfloat v0);
    void glUniform2f(GLint location, GLfloat v0, GLfloat v1);
    void glUniform3f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2);
    void glUniform4f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3);
    GLuint glGetUniformBlockIndex(GLuint program, char const* uniformBlockName);
    void glUniformBlockBinding(GLuint program, GLuint uniformBlockIndex, GLuint uniformBlockBinding);
    void glGetActiveUniformBlockiv(GLuint program, GLuint uniformBlockIndex, GLenum pname, GLint* params);
    void glGetUniformIndices(GLuint program, GLsizei uniformCount, char const* const* uniformNames,
                             GLuint* uniformIndices);
    void glGetActiveUniformsiv(GLuint program, GLsizei uniformCount, GLuint const* uniformIndices, GLenum pname,
                               GLint* params);

    // sync
    GLsync glFenceSync(GLenum condition, GLbitfield flags);
    void glDeleteSync(GLsync sync);
    void glGetSynciv(GLsync sync, GLenum pname, GLsizei bufSize, GLsizei* length, GLint* values);
    GLenum glClientWaitSync(GLsync sync, GLbitfield flags, GLuint64 timeout);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::gl
