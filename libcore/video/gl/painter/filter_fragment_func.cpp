/*
 * Composes GLSL filter functions into one fragment shader and feeds their uniforms at paint time.
 * The compiler inserts each function's text and a call to it into a main program. Once the caller
 * has linked the result, uniform locations are resolved against the program and the values are
 * applied for painting, with beforePaint() and afterPaint() as hooks on the uniforms. A shader
 * source forwards these steps to the functions in its list, in list order, and skips null entries.
 */
#include "libcore/video/gl/painter/filter_fragment_func.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/shader.h"
#include "libcore/video/gl/texture.h"
#include "libcore/video/gl/uniform.h"

#include <QFile>
#include <QOpenGLContext>
#include <QOpenGLShader>
#include <QOpenGLShaderProgram>
#include <QTextStream>

namespace core::gl {

FilterFragmentFunc::FilterFragmentFunc(QString const& funcName)
    : m_functions(getFunctions(QOpenGLContext::currentContext())), m_funcName(funcName)
{}

// Defined here because the header only forward-declares IUniform, and the map's unique_ptr needs
// the complete type to delete it.
FilterFragmentFunc::~FilterFragmentFunc() = default;

bool FilterFragmentFunc::readSourceFile(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    m_source = QTextStream(&file).readAll();
    return !m_source.isEmpty();
}

void FilterFragmentFunc::setSourceCode(QString const& source)
{
    m_source = source;
}

QString FilterFragmentFunc::shaderSource() const
{
    return m_source;
}

QString FilterFragmentFunc::funcName() const
{
    return m_funcName;
}

void FilterFragmentFunc::appendUniform(IUniform* uniform)
{
    // Null is never stored, so the loops over the map dereference the entries unchecked. The key
    // is the name at this moment; renaming the uniform later does not move its entry.
    if (uniform)
        m_uniforms[uniform->name].reset(uniform);
}

IUniform* FilterFragmentFunc::uniformByName(QString const& name) const
{
    auto const it = m_uniforms.find(name);
    return it == m_uniforms.end() ? nullptr : it->second.get();
}

Uniform* FilterFragmentFunc::scalarUniformByName(QString const& name) const
{
    IUniform* uniform = uniformByName(name);
    // isScalar() is what makes the downcast valid; a uniform buffer gives null here.
    return uniform && uniform->isScalar() ? static_cast<Uniform*>(uniform) : nullptr;
}

bool FilterFragmentFunc::resolveUniformLocations(QOpenGLShaderProgram* program)
{
    bool all = true;
    // The call stands left of &&, so the remaining uniforms are still resolved after one has
    // failed.
    for (auto& entry : m_uniforms)
        all = entry.second->resolveLocation(program) && all;
    return all;
}

// The program has to be bound, since Qt sets uniforms on the current program.
void FilterFragmentFunc::setUniformValues(QOpenGLShaderProgram* program)
{
    for (auto& entry : m_uniforms) {
        IUniform* uniform = entry.second.get();
        if (!uniform->isEnabled())
            continue;
        if (!uniform->isScalar()) {
            // A buffer whose block was not found is not uploaded; other non-scalar uniforms are
            // passed over.
            if (uniform->type == IUniform::UniformBuffer && uniform->location != -1)
                static_cast<UniformBufferObject*>(uniform)->uploadData();
            continue;
        }
        auto* scalar = static_cast<Uniform*>(uniform);
        QByteArray const name = scalar->name.toLatin1();
        // A location of -1 means unresolved; the value is then set by name, which costs a lookup
        // at each call.
        bool const byLocation = scalar->location != -1;
        switch (scalar->type) {
        case IUniform::Float:
            byLocation ? program->setUniformValue(scalar->location, scalar->value)
                       : program->setUniformValue(name.constData(), scalar->value);
            break;
        case IUniform::Int:
            // The cast selects Qt's integer overload; GLSL int and sampler uniforms do not accept
            // a float upload.
            byLocation ? program->setUniformValue(scalar->location, GLint(scalar->intValue))
                       : program->setUniformValue(name.constData(), GLint(scalar->intValue));
            break;
        case IUniform::Sampler: {
            // A sampler receives the number of its texture's unit, not the texture's id, and -1
            // when it has no texture.
            GLint const unit = scalar->texture ? GLint(scalar->texture->unit()) : -1;
            byLocation ? program->setUniformValue(scalar->location, unit)
                       : program->setUniformValue(name.constData(), unit);
            break;
        }
        default:
            break;
        }
    }
}

void FilterFragmentFunc::beforePaint()
{
    // Disabled uniforms get this hook as well, unlike in setUniformValues().
    for (auto& entry : m_uniforms)
        entry.second->beforePaint();
}

void FilterFragmentFunc::afterPaint()
{
    for (auto& entry : m_uniforms)
        entry.second->afterPaint();
}

FilterFragmentCompiler::FilterFragmentCompiler() = default;

FilterFragmentCompiler::~FilterFragmentCompiler() = default;

QOpenGLShader* FilterFragmentCompiler::compile(QVector<FilterFragmentFunc*> const& funcs, FilterFragmentFunc* main)
{
    if (!main) {
        // The default main program is read once and kept for later calls. A failed read leaves its
        // source empty, which the check below turns into null.
        if (!m_main) {
            m_main = std::make_unique<FilterFragmentFunc>(QStringLiteral("main"));
            m_main->readSourceFile(QStringLiteral(":/shaders/filters/main.fsh"));
        }
        main = m_main.get();
    }

    QString text = main->shaderSource();
    if (text.isEmpty())
        return nullptr;

    QString calls;
    QString definitions;
    for (FilterFragmentFunc* func : funcs) {
        if (!func)
            continue;
        // Each call takes the previous result, so list order matters: for a and b the text is
        // "texel = a(texel, ...);" then "texel = b(texel, ...);", and b sees the output of a.
        calls += QStringLiteral("texel = %1(texel, texturePositionVarying);\n").arg(func->funcName());
        definitions += QStringLiteral("\n\n") + func->shaderSource();
        // Runs before the compilation, so the function is notified even when that fails.
        func->onRecompile();
    }
    text.replace(QStringLiteral("__FUNCS_CALLS__"), calls);
    text.replace(QStringLiteral("__FUNCS_DEFINITIONS__"), definitions);
    // Done after both insertions, so the correction sees the whole text, the filter functions
    // included.
    Shader::correctShaderVersionIfNeed(main->functions(), text);

    // One shader object serves all calls: the next compile() changes the shader behind a pointer
    // returned earlier, so link it before compiling again.
    if (!m_shader)
        m_shader = std::make_unique<QOpenGLShader>(QOpenGLShader::Fragment);
    if (!m_shader->compileSourceCode(text)) {
        P7::LogWrapper(P7::Error, vz::log::Channel::Gl, __LINE__, __FILE__, __func__).textStream()
            << "GL Shader Compile error: " << m_shader->log();
        return nullptr;
    }
    return m_shader.get();
}

bool IFragmentShaderSource::needAlpha()
{
    for (FilterFragmentFunc* func : funcs()) {
        if (func && func->needAlpha())
            return true;
    }
    return false;
}

bool IFragmentShaderSource::resolveUniformLocations(QOpenGLShaderProgram* program)
{
    bool all = true;
    for (FilterFragmentFunc* func : funcs()) {
        // As in the single function, the call comes before && so that a failure does not leave
        // later functions unresolved.
        if (func)
            all = func->resolveUniformLocations(program) && all;
    }
    return all;
}

void IFragmentShaderSource::setUniformValues(QOpenGLShaderProgram* program)
{
    for (FilterFragmentFunc* func : funcs()) {
        if (func)
            func->setUniformValues(program);
    }
}

QVector<Texture*> IFragmentShaderSource::textures()
{
    QVector<Texture*> all;
    for (FilterFragmentFunc* func : funcs()) {
        // Textures follow the order of the functions, and one used by two functions appears twice.
        if (func)
            all += func->textures();
    }
    return all;
}

void IFragmentShaderSource::beforePaint()
{
    for (FilterFragmentFunc* func : funcs()) {
        if (func)
            func->beforePaint();
    }
}

void IFragmentShaderSource::afterPaint()
{
    for (FilterFragmentFunc* func : funcs()) {
        if (func)
            func->afterPaint();
    }
}

} // namespace core::gl
