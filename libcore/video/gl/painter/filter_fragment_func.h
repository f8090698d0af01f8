#pragma once

#include "libcore/video/interfaces/render/back_end_objects.h"

#include <QString>
#include <QVector>

#include <map>
#include <memory>

class QOpenGLShader;
class QOpenGLShaderProgram;

namespace core::gl {

class Functions;
class IUniform;
class PainterFunction;
class Texture;
class Uniform;

// One GLSL function of a composed fragment program with the uniforms its text declares. Its signature is
// vec4 name(vec4 colour, vec2 texturePosition); it may call the main program's getFragColor(vec2),
// getResolutionWidth() and getResolutionHeight().
class FilterFragmentFunc
{
public:
    // Takes the function table of the context current now.
    explicit FilterFragmentFunc(QString const& funcName);
    virtual ~FilterFragmentFunc();

    FilterFragmentFunc(FilterFragmentFunc const&) = delete;
    FilterFragmentFunc& operator=(FilterFragmentFunc const&) = delete;

    // Extra input textures the function samples.
    virtual QVector<Texture*> textures() const { return {}; }
    virtual bool needAlpha() const { return false; }
    // Called each time the function is composed into a new program.
    virtual void onRecompile() {}

    // Replaces the source with the file's text; false when the new source is empty. A file that cannot be opened
    // keeps the previous source.
    bool readSourceFile(QString const& path);
    void setSourceCode(QString const& source);
    QString shaderSource() const;
    QString funcName() const;
    Functions* functions() const { return m_functions; }

    // Takes ownership; a uniform of the same name replaces the stored one.
    void appendUniform(IUniform* uniform);
    IUniform* uniformByName(QString const& name) const;
    // The stored uniform when it is a scalar one, else null.
    Uniform* scalarUniformByName(QString const& name) const;

    // Against the linked program; true when every uniform was found.
    bool resolveUniformLocations(QOpenGLShaderProgram* program);
    // Applies every enabled uniform, in name order.
    void setUniformValues(QOpenGLShaderProgram* program);
    void beforePaint();
    void afterPaint();

private:
    Functions* m_functions = nullptr;
    QString m_funcName;
    QString m_source;
    std::map<QString, std::unique_ptr<IUniform>> m_uniforms;
};

// Puts a main program and a list of filter functions together into one fragment shader.
class FilterFragmentCompiler
{
public:
    FilterFragmentCompiler();
    ~FilterFragmentCompiler();

    FilterFragmentCompiler(FilterFragmentCompiler const&) = delete;
    FilterFragmentCompiler& operator=(FilterFragmentCompiler const&) = delete;

    // The compiled shader, owned by the compiler, or null when nothing compiled. Without a main function the
    // compiler's own frame main program is used.
    QOpenGLShader* compile(QVector<FilterFragmentFunc*> const& funcs, FilterFragmentFunc* main = nullptr);

private:
    std::unique_ptr<FilterFragmentFunc> m_main;
    std::unique_ptr<QOpenGLShader> m_shader;
};

// Where a painter function takes its filter functions from.
class IFragmentShaderSource
{
public:
    virtual ~IFragmentShaderSource() = default;

    // Asks the painter function to rebuild its program.
    virtual bool isRebuildRequired() = 0;
    // In the order the program applies them.
    virtual QVector<FilterFragmentFunc*> funcs() = 0;

    // The rest is the same for every source, on top of funcs().
    virtual bool needAlpha();
    // True when every function resolved all its uniforms (and for an empty list).
    virtual bool resolveUniformLocations(QOpenGLShaderProgram* program);
    virtual void setUniformValues(QOpenGLShaderProgram* program);
    virtual QVector<Texture*> textures();
    virtual void beforePaint();
    virtual void afterPaint();
};

// The layer's GPU filter as the painter sees it: painter functions of its own for frames and for the noise
// picture, or a source of filter functions for the painter's own functions.
class IPainterFilter : public video::render::IGpuLayerTransform
{
public:
    // Null when the painter's own function is to be used.
    virtual PainterFunction* drawNoiseFunction() = 0;
    virtual PainterFunction* drawFrameFunction() = 0;
    // For the painter's own function; null for none.
    virtual IFragmentShaderSource* fragmentShaderSource() = 0;
};

} // namespace core::gl
