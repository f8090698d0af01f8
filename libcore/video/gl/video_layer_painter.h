#pragma once

#include "libcore/video/chromakey/i_gpu_engine.h"
#include "libcore/video/gl/painter/filter_fragment_func.h"

#include <memory>

class QRectF;

namespace core::gl {

class FilterChromaKeyHSL;
class FilterChromaKeyYUVEllipsoid;
class FilterOpacityFunc;
class FilterPaletteFunc;
class FilterRoundedRect;
class PainterFunctionFrame;
class PainterFunctionNoise;

// The palette, rounded-corner and opacity functions that the frame and noise pictures share, in the order the
// program applies them. Every change of which of them are in use asks the owner's painter function for a rebuild.
class VideoLayerPictureEffects
{
public:
    VideoLayerPictureEffects(VideoLayerPictureEffects const&) = delete;
    VideoLayerPictureEffects& operator=(VideoLayerPictureEffects const&) = delete;

    void setUsePalette(bool use);
    void setPalette(video::Palette const& palette);
    // Below 100 the opacity function joins the list.
    void setOpacity(int opacity);
    void setRoundedRect(float radius, QRectF const& rect);

    bool usePalette() const { return m_usePalette; }
    bool useOpacity() const { return m_useOpacity; }
    FilterPaletteFunc* paletteFunc() const { return m_palette.get(); }
    FilterRoundedRect* roundedRect() const { return m_roundedRect.get(); }
    FilterOpacityFunc* opacityFunc() const { return m_opacity.get(); }

protected:
    VideoLayerPictureEffects();
    virtual ~VideoLayerPictureEffects();

    virtual void markRebuild() = 0;
    void appendEffects(QVector<FilterFragmentFunc*>& list) const;

private:
    std::unique_ptr<FilterPaletteFunc> m_palette;
    std::unique_ptr<FilterRoundedRect> m_roundedRect;
    std::unique_ptr<FilterOpacityFunc> m_opacity;
    bool m_usePalette = false;
    bool m_useOpacity = false;
};

// The filter functions of a layer's frame picture, in the order the program applies them: chroma key, palette,
// rounded corners, opacity. Every change of that list asks the painter function for a rebuild.
class VideoLayerFramePainter : public IFragmentShaderSource, public VideoLayerPictureEffects
{
public:
    // Needs a current context.
    VideoLayerFramePainter();
    ~VideoLayerFramePainter() override;

    VideoLayerFramePainter(VideoLayerFramePainter const&) = delete;
    VideoLayerFramePainter& operator=(VideoLayerFramePainter const&) = delete;

    bool isRebuildRequired() override { return false; }
    QVector<FilterFragmentFunc*> funcs() override;

    PainterFunctionFrame* painterFunction() const { return m_function.get(); }

    void setUseChromaKey(bool use);
    void setBlurRadius(int radius);
    // Switches to the settings' algorithm and takes its values; nothing while chroma key use is off.
    void setChromakeySettings(video::chromakey::IAlgorithmSettings const& settings);

    bool useChromaKey() const { return m_useChromaKey; }
    FilterChromaKeyHSL* hslChromaKey() const { return m_hsl.get(); }
    FilterChromaKeyYUVEllipsoid* yuvChromaKey() const { return m_yuv.get(); }

private:
    void markRebuild() override;

    std::unique_ptr<PainterFunctionFrame> m_function;
    std::unique_ptr<FilterChromaKeyHSL> m_hsl;
    std::unique_ptr<FilterChromaKeyYUVEllipsoid> m_yuv;
    bool m_useChromaKey = false;
};

// The filter functions of the noise picture a layer shows while its source has no frame: palette, rounded
// corners, opacity. It never keys. Its painter function is made the first time the list changes.
class VideoLayerNoisePainter : public IFragmentShaderSource, public VideoLayerPictureEffects
{
public:
    VideoLayerNoisePainter();
    ~VideoLayerNoisePainter() override;

    VideoLayerNoisePainter(VideoLayerNoisePainter const&) = delete;
    VideoLayerNoisePainter& operator=(VideoLayerNoisePainter const&) = delete;

    bool isRebuildRequired() override { return false; }
    QVector<FilterFragmentFunc*> funcs() override;

    // Null until the list first changed.
    PainterFunctionNoise* painterFunction() const { return m_function.get(); }

private:
    void markRebuild() override;

    std::unique_ptr<PainterFunctionNoise> m_function;
};

// A source with no functions that asks for alpha: the painter's plain function then draws with alpha on.
class AlphaShaderEnabler : public IFragmentShaderSource
{
public:
    bool isRebuildRequired() override { return false; }
    QVector<FilterFragmentFunc*> funcs() override { return {}; }
    bool needAlpha() override { return true; }
};

// The filter of a layer's chroma-key background picture: no effects, the painter's own function with alpha on.
class VideoLayerChromaKeyBackgroundPainter : public IPainterFilter
{
public:
    explicit VideoLayerChromaKeyBackgroundPainter(AlphaShaderEnabler* enabler) : m_enabler(enabler) {}

    void processChromakey(video::chromakey::IChromakey const&, bool) override {}
    void processPalette(video::Palette const&, bool) override {}
    void processOpacity(int, bool) override {}
    void processRoundedCorners(float, QRectF, bool) override;
    void disableChromakey() override {}
    void disablePalette() override {}
    void disableOpacity() override {}
    void disableRoundedCorners() override {}
    PainterFunction* drawNoiseFunction() override { return nullptr; }
    PainterFunction* drawFrameFunction() override { return nullptr; }
    IFragmentShaderSource* fragmentShaderSource() override { return m_enabler; }

private:
    AlphaShaderEnabler* m_enabler = nullptr;
};

// The OpenGL layer transform: turns a layer's effects into the filter functions of its frame and noise pictures,
// and takes the chroma key's parameters as its GPU engine. Used by one layer on the thread where the context is
// current; nothing is locked.
class VideoLayerPainter : public IPainterFilter, public video::chromakey::IGPUEngine
{
public:
    // Needs a current context.
    VideoLayerPainter();
    ~VideoLayerPainter() override;

    void processChromakey(video::chromakey::IChromakey const& chromakey, bool disableIfUnused) override;
    void processPalette(video::Palette const& palette, bool disableIfUnused) override;
    void processOpacity(int opacity, bool disableIfUnused) override;
    void processRoundedCorners(float radius, QRectF rect, bool disableIfUnused) override;
    void disableChromakey() override;
    void disablePalette() override;
    // Opacity and rounded corners go by passing their neutral values with disableIfUnused false.
    void disableOpacity() override {}
    void disableRoundedCorners() override {}
    PainterFunction* drawNoiseFunction() override;
    PainterFunction* drawFrameFunction() override;
    IFragmentShaderSource* fragmentShaderSource() override { return nullptr; }

    void setAlgorithmSettings(video::chromakey::IAlgorithmSettings const& settings) override;
    void setBlurRadius(unsigned int radius) override;

    VideoLayerFramePainter& framePainter() { return m_framePainter; }
    VideoLayerNoisePainter& noisePainter() { return m_noisePainter; }
    // For the layer's chroma-key background picture.
    VideoLayerChromaKeyBackgroundPainter& backgroundPainter() { return m_backgroundPainter; }
    video::render::IGpuLayerTransform* backgroundTransform() override { return &m_backgroundPainter; }

private:
    VideoLayerFramePainter m_framePainter;
    VideoLayerNoisePainter m_noisePainter;
    VideoLayerChromaKeyBackgroundPainter m_backgroundPainter;
    AlphaShaderEnabler m_alphaEnabler;
};

} // namespace core::gl
