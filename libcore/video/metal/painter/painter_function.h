#pragma once

#include "libcore/video/layer_transform.h"
#include "libcore/video/metal/painter/uniforms.h"

#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>

namespace platform::metal {
class RenderEncoder;
class RenderPipeline;
} // namespace platform::metal

namespace core::video::metal {

class IFragmentShader;
class RenderContext;

// One way of drawing a quad: a pipeline of two built-in shader functions, with premultiplied colour blended over
// the target, and the bytes those functions read. The shader variant comes from the fragment-shader source, when
// there is one; a variant change asks for the pipeline to be built again before the next draw.
//
// Threads: the video thread's.
class PainterFunction
{
public:
    // The source is not owned; null for a painter's own functions.
    PainterFunction(RenderContext* context, IFragmentShader* source);
    virtual ~PainterFunction();

    PainterFunction(PainterFunction const&) = delete;
    PainterFunction& operator=(PainterFunction const&) = delete;

    virtual void setUniformValues(platform::metal::RenderEncoder& encoder) = 0;
    // The quad and the texture rectangle as four vertices at vertex index 0, drawn as a triangle strip; bounds,
    // when given, receives what the quad covers of the viewport (fractions, y down).
    virtual void encodeDrawing(platform::metal::RenderEncoder& encoder, QRectF const& quad, QRectF const& textureRect,
                               QRectF* bounds);
    virtual QString vertexShaderName() const = 0;
    virtual QString fragmentShaderName() const = 0;

    // Builds the pipeline from the engine's library; a missing function or a pipeline the driver refuses leaves the
    // function invalid.
    void initProgram();
    // Drops the pipeline when a rebuild was asked for, and builds one when there is none; true when it built.
    bool reInitProgramIfRequired();
    void deinitProgram();

    void setNeedsReinit() { m_needsReinit = true; }
    bool needsReinit() const { return m_needsReinit; }
    bool isValid() const { return m_valid; }
    std::shared_ptr<platform::metal::RenderPipeline> const& pipeline() const { return m_pipeline; }
    // The same functions writing their colour without blending, for draws whose every fragment is opaque, over
    // which blending changes nothing; built on first use. The blending pipeline when the driver refuses it.
    std::shared_ptr<platform::metal::RenderPipeline> const& replacingPipeline();
    // Whether every fragment drawn from an opaque texture is opaque: the function keeps the texture's alpha.
    virtual bool keepsOpacity() const { return false; }
    IFragmentShader* fragmentShader() const { return m_source; }
    // The size in pixels of the viewport of the draw being encoded; (-1, -1) before the first.
    void setTargetSize(QSize const& size) { m_targetSize = size; }
    QSize targetSize() const { return m_targetSize; }

protected:
    RenderContext* const m_context;
    IFragmentShader* const m_source;

private:
    QSize m_targetSize{-1, -1};
    bool m_needsReinit = false;
    bool m_valid = false;
    std::shared_ptr<platform::metal::RenderPipeline> m_pipeline;
    std::shared_ptr<platform::metal::RenderPipeline> m_replacingPipeline;
    bool m_replacingRefused = false;
};

// Samples a texture through a matrix that places it in the viewport.
class PainterFunctionFrame : public PainterFunction
{
public:
    struct Parameters
    {
        QRectF targetRect;
        QRectF sourceRect;
        LayerTransform transform;
    };

    using PainterFunction::PainterFunction;

    void setUniformValues(platform::metal::RenderEncoder& encoder) override;
    // bounds receives the quad as the matrix scales and turns it.
    void encodeDrawing(platform::metal::RenderEncoder& encoder, QRectF const& quad, QRectF const& textureRect,
                       QRectF* bounds) override;
    QString vertexShaderName() const override;
    QString fragmentShaderName() const override;
    // Without rounded corners and a key, at full opacity.
    bool keepsOpacity() const override;

    void setParameters(Parameters const& parameters);
    TransformMatrix const& matrix() const { return m_matrix; }

private:
    TransformMatrix m_matrix;
};

// The animated noise of a source without picture: grey static with a faint band sweeping up every 3 seconds.
class PainterFunctionNoise : public PainterFunction
{
public:
    using PainterFunction::PainterFunction;

    void setUniformValues(platform::metal::RenderEncoder& encoder) override;
    QString vertexShaderName() const override;
    QString fragmentShaderName() const override;

    // From the wall clock.
    static float getProgress();
};

} // namespace core::video::metal
