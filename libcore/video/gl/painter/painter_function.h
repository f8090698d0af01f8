#pragma once

#include <QSize>
#include <QVector>

#include <memory>

class QOpenGLShader;
class QOpenGLShaderProgram;

namespace core::gl {

class FilterFragmentCompiler;
class FilterFragmentFunc;
class Functions;
class IFragmentShaderSource;
class Texture;

// One program of the painter: the pass-through vertex shader and a fragment shader composed from a main source
// and the filter functions of an optional fragment-shader source. Used on the thread of the context current when
// it was made.
class PainterFunction
{
public:
    PainterFunction();
    virtual ~PainterFunction();

    PainterFunction(PainterFunction const&) = delete;
    PainterFunction& operator=(PainterFunction const&) = delete;

    virtual void setUniformValues();
    virtual bool needAlpha();
    virtual QVector<Texture*> textures();
    virtual bool resolveUniformLocations();
    virtual std::unique_ptr<FilterFragmentFunc> createMainFunc();

    // Not owned. A source other than the current one makes the next draw rebuild the program, so the program
    // always holds the filter functions whose uniforms it is given.
    void setFragmentShaderSource(IFragmentShaderSource* source);
    IFragmentShaderSource* fragmentShaderSource() const { return m_source; }

    // Rebuilds when asked to, when there is no program yet or when the source asks; returns whether it did.
    bool reInitProgramIfRequired();
    void reInitProgram();
    bool initProgram();
    bool resolveLocations();
    bool resolveAttributeLocations();

    void setResolution(QSize const& size);
    QSize resolution() const { return m_resolution; }
    void beforePaint();
    void afterPaint();

    // Set by the owner of the source when its filter list changed; cleared by the next rebuild check.
    void setReinitRequested(bool requested) { m_reinitRequested = requested; }
    bool isReinitRequested() const { return m_reinitRequested; }
    bool isValid() const { return m_valid; }
    QOpenGLShaderProgram* program() const { return m_program.get(); }
    int vertexPositionLocation() const { return m_vertexPositionLocation; }
    int texturePositionLocation() const { return m_texturePositionLocation; }
    // How many times the program was built; a rebuild is what costs, so callers and tests can watch it.
    int buildCount() const { return m_buildCount; }

protected:
    Functions* m_functions = nullptr;
    std::unique_ptr<QOpenGLShaderProgram> m_program;
    IFragmentShaderSource* m_source = nullptr;
    QSize m_resolution;

private:
    bool m_reinitRequested = false;
    bool m_valid = false;
    std::unique_ptr<FilterFragmentFunc> m_mainFunc;
    std::unique_ptr<QOpenGLShader> m_vertexShader;
    std::unique_ptr<FilterFragmentCompiler> m_compiler;
    int m_vertexPositionLocation = -1;
    int m_texturePositionLocation = -1;
    int m_resolutionWidthLocation = -1;
    int m_resolutionHeightLocation = -1;
    int m_buildCount = 0;
};

// Draws a texture, sampled as inputTexture1.
class PainterFunctionFrame : public PainterFunction
{
public:
    bool resolveUniformLocations() override;
    // The unit of the texture to sample; the program must be bound.
    void setInputTextureUnit(int unit);

private:
    int m_inputTextureLocation = -1;
};

// Draws the noise picture of a layer without frames.
class PainterFunctionNoise : public PainterFunction
{
public:
    void setUniformValues() override;
    bool resolveUniformLocations() override;
    std::unique_ptr<FilterFragmentFunc> createMainFunc() override;

    // Where the band stands now: -0.2 to just under 1.0 over each 3 seconds of the wall clock.
    static float getProgress();
    // The same for a time of the current minute in milliseconds (0 to 59,999).
    static float progressAt(int millisecondOfMinute);

private:
    int m_randomLocation = -1;
    int m_glowLocation = -1;
    int m_progressLocation = -1;
};

} // namespace core::gl
