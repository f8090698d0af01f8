#pragma once

#include <QColor>
#include <QMatrix4x4>
#include <QSize>
#include <QString>

#include <memory>

class QOpenGLShaderProgram;

namespace core::gl {

class Functions;
class Texture;

// The shader program of one group of transitions: its sources, how many passes it draws, whether it cuts with
// scissor boxes and the uniforms it sets per pass. The base draws a crossfade.
class TransitionType
{
public:
    explicit TransitionType(Functions* functions);
    virtual ~TransitionType();

    TransitionType(TransitionType const&) = delete;
    TransitionType& operator=(TransitionType const&) = delete;

    virtual QString vertexShaderSourceFile() const;
    virtual QString fragmentShaderSourceFile() const;
    virtual int textureCount() const;
    virtual bool drawsOutgoing() const;
    virtual bool drawsIncoming() const;
    virtual bool isTwoPass() const;
    virtual bool usesScissor() const;
    // True when the samplers and uniforms the type sets were all found.
    virtual bool resolveUniformLocations();
    virtual void setUniformValues(Texture* incoming, Texture* outgoing, int pass);

    void setProgress(double progress);
    double progress() const { return m_progress; }
    void setCanvasSize(QSize const& size);
    QSize canvasSize() const { return m_canvasSize; }

    // Builds the program anew; false, with the reason logged, when a shader or the link fails.
    bool createProgram();
    bool resolveAttributeLocations();
    void prepareProgram();

    bool isValid() const { return m_valid; }
    QOpenGLShaderProgram* program() const { return m_program.get(); }
    int vertexPositionLocation() const { return m_vertexPositionLocation; }
    int texturePositionLocation() const { return m_texturePositionLocation; }
    // How many times the program was built; a program is rebuilt whenever the renderer's type changes.
    int programBuilds() const { return m_programBuilds; }

protected:
    int m_vertexPositionLocation = -1;
    int m_texturePositionLocation = -1;
    int m_textureFromLocation = -1;
    int m_textureToLocation = -1;
    int m_textureCurrentLocation = -1;
    int m_progressLocation = -1;
    Functions* m_functions = nullptr;
    QSize m_canvasSize;
    std::unique_ptr<QOpenGLShaderProgram> m_program;
    bool m_valid = false;
    double m_progress = 0.0;
    int m_programBuilds = 0;
};

class TransitionTypeCrossfade : public TransitionType
{
public:
    using TransitionType::TransitionType;
};

// Fades the outgoing picture into a colour until the half, then the colour into the incoming one.
class TransitionTypeThroughColor : public TransitionType
{
public:
    using TransitionType::TransitionType;

    QString fragmentShaderSourceFile() const override;
    int textureCount() const override;
    bool drawsOutgoing() const override;
    bool drawsIncoming() const override;
    bool resolveUniformLocations() override;
    void setUniformValues(Texture* incoming, Texture* outgoing, int pass) override;

    void setTransitionColor(QColor const& color);
    QColor transitionColor() const { return m_color; }

private:
    QColor m_color = QColor(0, 0, 0, 255);
    int m_colorLocation = -1;
};

// Both pictures shrink towards the half and grow back while the incoming pushes the outgoing out.
class TransitionTypeFlow : public TransitionType
{
public:
    using TransitionType::TransitionType;

    QString vertexShaderSourceFile() const override;
    QString fragmentShaderSourceFile() const override;
    bool isTwoPass() const override;
    bool resolveUniformLocations() override;
    void setUniformValues(Texture* incoming, Texture* outgoing, int pass) override;

    void setIsHorizontal(bool horizontal);
    bool isHorizontal() const { return m_isHorizontal; }
    QMatrix4x4 matrix() const { return m_matrix; }

private:
    bool m_isHorizontal = true;
    int m_matrixLocation = -1;
    QMatrix4x4 m_matrix;
};

// The incoming picture grows out of a corner (or the centre) while the outgoing shrinks away from it.
class TransitionTypePopup : public TransitionType
{
public:
    using TransitionType::TransitionType;

    QString vertexShaderSourceFile() const override;
    QString fragmentShaderSourceFile() const override;
    bool isTwoPass() const override;
    bool resolveUniformLocations() override;
    void setUniformValues(Texture* incoming, Texture* outgoing, int pass) override;

    void setType(int type);
    int type() const { return m_type; }
    QMatrix4x4 matrix() const { return m_matrix; }

private:
    int m_type = 11;
    int m_matrixLocation = -1;
    QMatrix4x4 m_matrix;
};

// A band from the centre line that opens onto the incoming picture or closes the outgoing one.
class TransitionTypeSplit : public TransitionType
{
public:
    using TransitionType::TransitionType;

    QString fragmentShaderSourceFile() const override;
    bool isTwoPass() const override;
    bool usesScissor() const override;
    void setUniformValues(Texture* incoming, Texture* outgoing, int pass) override;

    void setIsHorizontal(bool horizontal);
    void setIsOutDirection(bool out);
    bool isHorizontal() const { return m_isHorizontal; }
    bool isOutDirection() const { return m_isOutDirection; }
    // Values 12 to 15 of the transition types; others are ignored.
    void setType(int type);

private:
    bool m_isHorizontal = true;
    bool m_isOutDirection = true;
};

// A boundary that moves across the picture, the incoming one behind it.
class TransitionTypeWipe : public TransitionType
{
public:
    using TransitionType::TransitionType;

    QString fragmentShaderSourceFile() const override;
    bool isTwoPass() const override;
    bool usesScissor() const override;
    void setUniformValues(Texture* incoming, Texture* outgoing, int pass) override;

    void setIsHorizontal(bool horizontal);
    bool isHorizontal() const { return m_isHorizontal; }

private:
    bool m_isHorizontal = true;
};

} // namespace core::gl
