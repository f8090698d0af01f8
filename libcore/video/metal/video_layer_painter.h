#pragma once

#include "libcore/video/chromakey/i_gpu_engine.h"
#include "libcore/video/metal/painter/i_fragment_shader.h"
#include "libcore/video/metal/painter/i_painter_filter.h"

#include <QByteArray>
#include <QRectF>
#include <QSize>

#include <memory>
#include <utility>
#include <vector>

namespace core::media {
class IVideoSample;
}

namespace core::video {
struct Palette;
}

namespace core::video::metal {

class RenderContext;
struct HSLKeyingSettings;
struct YUVEllipsoidSettings;

// The back-end's GPU layer transform, one per layer: it keeps the layer's palette, opacity, rounded corners and
// chroma key, picks the shader variants of its frame and noise functions and fills their fragment bytes. It is also
// the GPU engine into which the layer's chroma key pushes its parameters.
//
// Every texture holds premultiplied colour: the shaders key, round and adjust the colour divided by its alpha and
// write it premultiplied again, the opacity scaling the alpha.
//
// Threads: the video thread's; the layer's calls, the key's pushes and the draws all happen there.
class VideoLayerPainter : public IPainterFilter, public chromakey::IGPUEngine, public IFragmentShader
{
public:
    explicit VideoLayerPainter(RenderContext* context);
    ~VideoLayerPainter() override;

    VideoLayerPainter(VideoLayerPainter const&) = delete;
    VideoLayerPainter& operator=(VideoLayerPainter const&) = delete;

    void processChromakey(chromakey::IChromakey const& chromakey, bool disableIfUnused) override;
    void processPalette(Palette const& palette, bool disableIfUnused) override;
    void processOpacity(int opacity, bool disableIfUnused) override;
    void processRoundedCorners(float radius, QRectF rect, bool disableIfUnused) override;
    void disableChromakey() override;
    void disablePalette() override;
    // Opacity and rounded corners go by passing their neutral values with disableIfUnused false.
    void disableOpacity() override {}
    void disableRoundedCorners() override {}
    // A picture under the layer's keyed picture gets none of the layer's effects.
    render::IGpuLayerTransform* backgroundTransform() override;

    PainterFunction* drawNoiseFunction() override;
    PainterFunction* drawFrameFunction() override;

    bool usePalette() const override;
    bool useRoundedCorners() const override;
    bool useChromaKey() const override;
    int chromaKeyAlgorithm() const override;
    bool chromaKeyShrinks() const override;
    void setUniformValues(platform::metal::RenderEncoder& encoder, unsigned firstIndex, QSize const& targetSize,
                          bool noise) override;

    void setAlgorithmSettings(chromakey::IAlgorithmSettings const& settings) override;
    void setBlurRadius(unsigned int radius) override;
    void setBackground(QString const& path) override;

    // What setUniformValues binds: each fragment index with its bytes, in order.
    std::vector<std::pair<unsigned, QByteArray>> fragmentBytes(unsigned firstIndex, QSize const& targetSize,
                                                               bool noise) const;
    float opacity() const override;
    float cornerRadius() const;
    QRectF cornerRect() const;
    HSLKeyingSettings const& hslBlock() const;
    YUVEllipsoidSettings const& yuvBlock() const;
    std::shared_ptr<media::IVideoSample> background() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::metal
