/*
 * Builds and feeds the shader program behind a painter draw. The painter sets the fragment source,
 * calls reInitProgramIfRequired and checks isValid; during the draw it sets the resolution, has
 * the uniforms written with the program bound, and brackets the draw with beforePaint and
 * afterPaint. The filter source is consulted at each of these stages, so it must outlive its use
 * here. The frame and noise variants add their own uniforms on top of the base ones, and noise
 * also swaps the main fragment text.
 */
#include "libcore/video/gl/painter/painter_function.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/painter/filter_fragment_func.h"
#include "libcore/video/gl/shader.h"

#include <QOpenGLContext>
#include <QOpenGLShader>
#include <QOpenGLShaderProgram>
#include <QTextStream>
#include <QTime>

#include <cstdlib>

namespace core::gl {

namespace {

QString const kVertexShaderPath = QStringLiteral(":/shaders/filters/pass_vertices.vsh");
QString const kFrameMainPath = QStringLiteral(":/shaders/filters/main.fsh");
QString const kNoiseMainPath = QStringLiteral(":/shaders/filters/main_noise.fsh");

// The line and file logged are those of this helper, so the text has to tell which build step
// failed.
void logBuildError(QString const& text)
{
    P7::LogWrapper(P7::Error, vz::log::Channel::Gl, __LINE__, __FILE__, "initProgram").textStream() << text;
}

} // namespace

PainterFunction::PainterFunction() : m_functions(getFunctions(QOpenGLContext::currentContext())) {}

PainterFunction::~PainterFunction()
{
    // The program refers to the shaders; it goes first.
    m_program.reset();
    m_compiler.reset();
    m_vertexShader.reset();
}

// Compares pointers only: when the same source changes its filters, the rebuild has to come from
// setReinitRequested or from the source's isRebuildRequired.
void PainterFunction::setFragmentShaderSource(IFragmentShaderSource* source)
{
    if (source != m_source)
        m_reinitRequested = true;
    m_source = source;
}

// A failed build leaves a program object behind with m_valid false, so it is not repeated at every
// draw; a new request or the source asking starts the next attempt.
bool PainterFunction::reInitProgramIfRequired()
{
    bool const sourceAsks = m_source && m_source->isRebuildRequired();
    if (!m_reinitRequested && m_program && !sourceAsks)
        return false;
    m_reinitRequested = false;
    reInitProgram();
    return true;
}

void PainterFunction::reInitProgram()
{
    // The old program goes before initProgram replaces the compiler, the same order the destructor
    // keeps.
    m_program.reset();
    m_valid = initProgram();
}

bool PainterFunction::initProgram()
{
    ++m_buildCount;
    // Made here and not in the constructor, where the virtual call would not reach a derived
    // class's createMainFunc. It is kept for later rebuilds.
    if (!m_mainFunc)
        m_mainFunc = createMainFunc();
    m_program = std::make_unique<QOpenGLShaderProgram>();

    // The vertex stage does not depend on the filters, so a compiled one is reused and a rebuild
    // recompiles the fragment shader alone; one that failed is tried again.
    if (!m_vertexShader || !m_vertexShader->isCompiled()) {
        m_vertexShader = std::make_unique<QOpenGLShader>(QOpenGLShader::Vertex);
        QString text;
        Shader::loadShaderText(kVertexShaderPath, text);
        Shader::correctShaderVersionIfNeed(m_functions, text);
        if (!m_vertexShader->compileSourceCode(text)) {
            logBuildError("GL Painter: compile vertex shader failed:" + m_vertexShader->log());
            return false;
        }
    }
    if (!m_program->addShader(m_vertexShader.get())) {
        logBuildError("GL Painter: add vertex shader failed:" + m_program->log());
        return false;
    }

    m_compiler = std::make_unique<FilterFragmentCompiler>();
    QVector<FilterFragmentFunc*> const funcs = m_source ? m_source->funcs() : QVector<FilterFragmentFunc*>();
    QOpenGLShader* fragment = m_compiler->compile(funcs, m_mainFunc.get());
    if (!fragment || !fragment->isCompiled()) {
        logBuildError("GL Painter: compile fragment shader failed");
        return false;
    }
    if (!m_program->addShader(fragment)) {
        logBuildError("GL Painter: add fragment shader failed:" + m_program->log());
        return false;
    }
    if (!m_program->link()) {
        logBuildError("GL Painter: link program failed:" + m_program->log());
        return false;
    }

    m_program->bind();
    bool const attributes = resolveAttributeLocations();
    m_program->release();
    if (attributes)
        resolveUniformLocations();
    return true;
}

bool PainterFunction::resolveLocations()
{
    if (!resolveAttributeLocations())
        return false;
    return resolveUniformLocations();
}

// A location of -1 means that the linked program has no active attribute of that name, which also
// happens when the shader declares it but does not use it.
bool PainterFunction::resolveAttributeLocations()
{
    if (!m_program)
        return false;
    m_vertexPositionLocation = m_program->attributeLocation("vertexPositionAttr");
    m_texturePositionLocation = m_program->attributeLocation("texturePositionAttr");
    return m_vertexPositionLocation != -1 && m_texturePositionLocation != -1;
}

// The resolution uniforms are optional: a missing one stays at -1 and setUniformValues passes over
// it. Only the filter source can make this return false once a program exists.
bool PainterFunction::resolveUniformLocations()
{
    if (!m_program)
        return false;
    m_resolutionWidthLocation = m_program->uniformLocation("u_resolutionWidth");
    m_resolutionHeightLocation = m_program->uniformLocation("u_resolutionHeight");
    return m_source ? m_source->resolveUniformLocations(m_program.get()) : true;
}

void PainterFunction::setUniformValues()
{
    if (!m_program)
        return;
    if (m_resolutionWidthLocation != -1)
        m_program->setUniformValue(m_resolutionWidthLocation, GLfloat(m_resolution.width()));
    if (m_resolutionHeightLocation != -1)
        m_program->setUniformValue(m_resolutionHeightLocation, GLfloat(m_resolution.height()));
    if (m_source)
        m_source->setUniformValues(m_program.get());
}

void PainterFunction::setResolution(QSize const& size)
{
    m_resolution = size;
}

bool PainterFunction::needAlpha()
{
    return m_source ? m_source->needAlpha() : false;
}

QVector<Texture*> PainterFunction::textures()
{
    return m_source ? m_source->textures() : QVector<Texture*>();
}

void PainterFunction::beforePaint()
{
    if (m_source)
        m_source->beforePaint();
}

void PainterFunction::afterPaint()
{
    if (m_source)
        m_source->afterPaint();
}

std::unique_ptr<FilterFragmentFunc> PainterFunction::createMainFunc()
{
    auto main = std::make_unique<FilterFragmentFunc>(QStringLiteral("main"));
    main->readSourceFile(kFrameMainPath);
    return main;
}

bool PainterFunctionFrame::resolveUniformLocations()
{
    if (!m_program)
        return false;
    m_inputTextureLocation = m_program->uniformLocation("inputTexture1");
    // Called before the result is combined, so that a missing sampler cannot short-circuit past
    // the base and filter locations.
    bool const base = PainterFunction::resolveUniformLocations();
    return m_inputTextureLocation != -1 && base;
}

void PainterFunctionFrame::setInputTextureUnit(int unit)
{
    if (m_program && m_inputTextureLocation != -1)
        m_program->setUniformValue(m_inputTextureLocation, GLint(unit));
}

void PainterFunctionNoise::setUniformValues()
{
    // The base call writes the resolution and the filter's uniforms, which an override would
    // otherwise lose.
    PainterFunction::setUniformValues();
    if (!m_program)
        return;
    // rand() runs to RAND_MAX, 2^31 - 1 here: a value in [0, 1).
    float const random = float(double(std::rand()) / 2147483648.0);
    if (m_randomLocation != -1)
        m_program->setUniformValue(m_randomLocation, random);
    if (m_progressLocation != -1)
        m_program->setUniformValue(m_progressLocation, getProgress());
    if (m_glowLocation != -1)
        m_program->setUniformValue(m_glowLocation, 0.15f);
}

bool PainterFunctionNoise::resolveUniformLocations()
{
    if (!m_program)
        return false;
    m_randomLocation = m_program->uniformLocation("_u_random");
    m_glowLocation = m_program->uniformLocation("_u_glow");
    m_progressLocation = m_program->uniformLocation("_u_progress");
    bool const base = PainterFunction::resolveUniformLocations();
    return m_randomLocation != -1 && m_glowLocation != -1 && m_progressLocation != -1 && base;
}

std::unique_ptr<FilterFragmentFunc> PainterFunctionNoise::createMainFunc()
{
    auto main = std::make_unique<FilterFragmentFunc>(QStringLiteral("main"));
    main->readSourceFile(kNoiseMainPath);
    return main;
}

float PainterFunctionNoise::getProgress()
{
    QTime const now = QTime::currentTime();
    // A minute holds exactly twenty 3-second cycles, so the jump from 59,999 back to 0 falls on a
    // cycle boundary.
    return progressAt(now.second() * 1000 + now.msec());
}

// At 0 ms the result is -0.2, at 1500 it is 1500 * 1.2 / 3000 - 0.2 = 0.4, and at 3000 it starts
// over at -0.2.
float PainterFunctionNoise::progressAt(int millisecondOfMinute)
{
    return float((millisecondOfMinute % 3000) * 1.2 / 3000.0 - 0.2);
}

} // namespace core::gl
