#pragma once

// A current OpenGL context for the shader and uniform tests, with the back-end's registry around it, and the
// readers through which the tests look at what a program or buffer holds.

#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/functions.h"

#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_3_3_Core>
#include <QSurfaceFormat>
#include <QtGlobal>

#include <memory>
#include <string>
#include <vector>

namespace shader_test {

class Context
{
public:
    // Desktop 3.3 core, or OpenGL ES 3.0 with es.
    explicit Context(bool es = false)
    {
        QSurfaceFormat format;
        format.setVersion(3, es ? 0 : 3);
        format.setRenderableType(es ? QSurfaceFormat::OpenGLES : QSurfaceFormat::OpenGL);
        if (!es)
            format.setProfile(QSurfaceFormat::CoreProfile);
        m_surface.setFormat(format);
        m_surface.create();
        m_context.setFormat(format);
        if (!m_context.create() || !m_context.makeCurrent(&m_surface))
            return;
        // Two contexts may live at once (an ES one beside the desktop one); the registry spans both.
        if (registryUsers()++ == 0)
            core::gl::initialize();
        m_registered = true;
        m_functions = core::gl::getFunctions(&m_context);
    }
    ~Context()
    {
        if (m_registered) {
            core::gl::freeFunctions(&m_context);
            if (--registryUsers() == 0)
                core::gl::deinitialize();
        }
        m_context.doneCurrent();
    }

    Context(Context const&) = delete;
    Context& operator=(Context const&) = delete;

    core::gl::Functions* functions() const { return m_functions; }
    QOpenGLContext* context() { return &m_context; }
    QOpenGLFunctions* gl() { return m_context.functions(); }
    // The desktop functions the back-end's table leaves out (reading a buffer back).
    QOpenGLFunctions_3_3_Core* core() { return m_context.versionFunctions<QOpenGLFunctions_3_3_Core>(); }

    GLenum error() { return gl()->glGetError(); }

    GLint currentProgram()
    {
        GLint program = 0;
        gl()->glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        return program;
    }

    std::vector<float> uniformFloats(GLuint program, char const* name, int count)
    {
        std::vector<float> values(16, -1.0f);
        gl()->glGetUniformfv(program, gl()->glGetUniformLocation(program, name), values.data());
        values.resize(count);
        return values;
    }

    GLint uniformInt(GLuint program, char const* name)
    {
        GLint value = -1;
        gl()->glGetUniformiv(program, gl()->glGetUniformLocation(program, name), &value);
        return value;
    }

    // The sources of the program's shaders, as OpenGL holds them.
    std::vector<std::string> attachedSources(GLuint program)
    {
        GLuint shaders[4] = {};
        GLsizei count = 0;
        gl()->glGetAttachedShaders(program, 4, &count, shaders);
        std::vector<std::string> sources;
        for (GLsizei i = 0; i < count; ++i) {
            std::string text(8192, '\0');
            GLsizei length = 0;
            gl()->glGetShaderSource(shaders[i], GLsizei(text.size()), &length, &text[0]);
            text.resize(length);
            sources.push_back(text);
        }
        return sources;
    }

    std::vector<float> bufferFloats(GLuint buffer, int offset, int count)
    {
        std::vector<float> values(count, -1.0f);
        core()->glBindBuffer(GL_UNIFORM_BUFFER, buffer);
        core()->glGetBufferSubData(GL_UNIFORM_BUFFER, offset, count * GLsizeiptr(sizeof(float)), values.data());
        core()->glBindBuffer(GL_UNIFORM_BUFFER, 0);
        return values;
    }

private:
    static int& registryUsers()
    {
        static int users = 0;
        return users;
    }

    QOffscreenSurface m_surface;
    QOpenGLContext m_context;
    core::gl::Functions* m_functions = nullptr;
    bool m_registered = false;
};

// What the Qt message handler got while an instance lived.
class QtMessages
{
public:
    QtMessages()
    {
        messages().clear();
        m_previous = qInstallMessageHandler(&QtMessages::collect);
    }
    ~QtMessages() { qInstallMessageHandler(m_previous); }

    static std::vector<std::string>& messages()
    {
        static std::vector<std::string> collected;
        return collected;
    }

private:
    static void collect(QtMsgType, QMessageLogContext const&, QString const& text)
    {
        messages().push_back(text.toStdString());
    }

    QtMessageHandler m_previous = nullptr;
};

} // namespace shader_test
