#pragma once

#include "libcore/video/metal/transitions/transition_geometry.h"

#include <QColor>
#include <QSize>
#include <QString>

#include <memory>

namespace platform::metal {
class RenderEncoder;
class RenderPipeline;
} // namespace platform::metal

namespace core::video::metal {

class RenderContext;
class Texture;

// How one group of transitions draws: its shader functions, how many passes and pictures it draws, whether it cuts
// with scissor rectangles, and what it sets on the encoder before each pass. The base binds the outgoing and the
// incoming picture and the progress, as the crossfade reads them.
//
// Threads: the video thread only.
class TransitionType
{
public:
    // The context is not owned; null makes a type whose init() fails.
    explicit TransitionType(RenderContext* context);
    virtual ~TransitionType();

    TransitionType(TransitionType const&) = delete;
    TransitionType& operator=(TransitionType const&) = delete;

    virtual int textureCount() const;
    virtual bool drawsOutgoing() const;
    virtual bool drawsIncoming() const;
    virtual bool isTwoPass() const;
    virtual bool usesScissor() const;
    // Binds what pass 1 or 2 draws with; the pipeline and the quad are set by the renderer.
    virtual void setUniformValues(platform::metal::RenderEncoder& encoder, Texture* incoming, Texture* outgoing,
                                  int pass);
    virtual QString vertexShaderName() const = 0;
    virtual QString fragmentShaderName() const = 0;

    // Builds the pipeline from the library's functions of those names, blending premultiplied colour over the
    // target; valid on success. A missing function or a pipeline the driver refuses is logged.
    void init();
    void setProgress(double progress);
    void setCanvasSize(QSize const& size);

    bool isValid() const { return m_valid; }
    float progress() const { return m_progress; }
    QSize canvasSize() const { return m_canvasSize; }
    std::shared_ptr<platform::metal::RenderPipeline> const& pipeline() const { return m_pipeline; }

protected:
    // The picture as fragment texture index; nothing for a texture without storage.
    static void bindTexture(platform::metal::RenderEncoder& encoder, unsigned index, Texture* texture);

    RenderContext* const m_context;
    float m_progress = 0.0f;
    QSize m_canvasSize = QSize(-1, -1);
    std::shared_ptr<platform::metal::RenderPipeline> m_pipeline;
    bool m_valid = false;
};

class TransitionTypeCrossfade : public TransitionType
{
public:
    using TransitionType::TransitionType;

    QString vertexShaderName() const override;
    QString fragmentShaderName() const override;
};

// The outgoing picture fades into a colour until the half, the incoming one out of it from there on.
class TransitionTypeThroughColor : public TransitionType
{
public:
    using TransitionType::TransitionType;

    int textureCount() const override;
    bool drawsOutgoing() const override;
    bool drawsIncoming() const override;
    void setUniformValues(platform::metal::RenderEncoder& encoder, Texture* incoming, Texture* outgoing,
                          int pass) override;
    QString vertexShaderName() const override;
    QString fragmentShaderName() const override;

    void setTransitionColor(QColor const& color);
    QColor transitionColor() const { return m_color; }

private:
    QColor m_color = QColor(0, 0, 0, 255);
};

// Both pictures shrink to 60 % at the half and grow back while the incoming one pushes the outgoing one out.
class TransitionTypeFlow : public TransitionType
{
public:
    using TransitionType::TransitionType;

    bool isTwoPass() const override;
    void setUniformValues(platform::metal::RenderEncoder& encoder, Texture* incoming, Texture* outgoing,
                          int pass) override;
    QString vertexShaderName() const override;
    QString fragmentShaderName() const override;

    void setIsHorizontal(bool horizontal);
    bool isHorizontal() const { return m_isHorizontal; }
    // The matrix of the pass set last; zero before the first.
    TransformMatrix const& matrix() const { return m_matrix; }

private:
    bool m_isHorizontal = true;
    TransformMatrix m_matrix;
};

// The incoming picture grows out of a corner (or the centre) while the outgoing one shrinks into the opposite one.
class TransitionTypePopup : public TransitionType
{
public:
    using TransitionType::TransitionType;

    bool isTwoPass() const override;
    void setUniformValues(platform::metal::RenderEncoder& encoder, Texture* incoming, Texture* outgoing,
                          int pass) override;
    QString vertexShaderName() const override;
    QString fragmentShaderName() const override;

    // A popup's value of the transition types, 7 to 11.
    void setType(int type);
    int type() const { return m_type; }
    TransformMatrix const& matrix() const { return m_matrix; }

private:
    int m_type = 11;
    TransformMatrix m_matrix;
};

// A band about the centre line that opens onto the incoming picture (outwards) or closes the outgoing one
// (inwards).
class TransitionTypeSplit : public TransitionType
{
public:
    using TransitionType::TransitionType;

    bool isTwoPass() const override;
    bool usesScissor() const override;
    void setUniformValues(platform::metal::RenderEncoder& encoder, Texture* incoming, Texture* outgoing,
                          int pass) override;
    QString vertexShaderName() const override;
    QString fragmentShaderName() const override;

    void setIsHorizontal(bool horizontal);
    void setIsOutDirection(bool out);
    // The split values 12 to 15 of the transition types; others change nothing.
    void setType(int type);
    bool isHorizontal() const { return m_isHorizontal; }
    bool isOutDirection() const { return m_isOutDirection; }

private:
    bool m_isHorizontal = true;
    bool m_isOutDirection = true;
};

// A hard edge that moves across the canvas, the incoming picture behind it on the left (top).
class TransitionTypeWipe : public TransitionType
{
public:
    using TransitionType::TransitionType;

    bool isTwoPass() const override;
    bool usesScissor() const override;
    void setUniformValues(platform::metal::RenderEncoder& encoder, Texture* incoming, Texture* outgoing,
                          int pass) override;
    QString vertexShaderName() const override;
    QString fragmentShaderName() const override;

    void setIsHorizontal(bool horizontal);
    bool isHorizontal() const { return m_isHorizontal; }

private:
    bool m_isHorizontal = true;
};

} // namespace core::video::metal
