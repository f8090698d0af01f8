/*
 * Holds one layer's palette, opacity, rounded corners and chroma key, and turns them into fragment
 * bytes and shader variants. The process and set calls store new values in Impl; a change that
 * switches the palette, the rounding or the kind of key marks the functions concerned for reinit,
 * while a mere change of value waits for the next draw. At draw time setUniformValues binds what
 * fragmentBytes packs from that state. The frame and noise functions are made when an effect first
 * needs them, so a layer left at its defaults has neither. Key settings count only once
 * processChromakey has switched the key on.
 */
#include "libcore/video/metal/video_layer_painter.h"

#include "libcore/media/texture_sample.h"
#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/chromakey/hsl/i_settings.h"
#include "libcore/video/chromakey/yuv_ellipsoid/i_settings.h"
#include "libcore/video/metal/image_uploader.h"
#include "libcore/video/metal/painter/painter_function.h"
#include "libcore/video/metal/painter/uniforms.h"
#include "libcore/video/metal/render_engine.h"
#include "libcore/video/metal/texture.h"
#include "libcore/video/palette.h"
#include "platform/metal/command_buffer.h"

#include <algorithm>

namespace core::video::metal {

namespace {

bool isRounded(float radius, QRectF const& rect)
{
    return radius > 0.0f && rect.width() > 0.0 && rect.height() > 0.0;
}

// qFuzzyCompare is relative, so next to an exact 0 even a tiny value counts as different, while 0
// and 0 are equal.
bool fuzzyDiffers(qreal a, qreal b)
{
    return !qFuzzyCompare(a, b);
}

bool rectDiffers(QRectF const& a, QRectF const& b)
{
    return fuzzyDiffers(a.x(), b.x()) || fuzzyDiffers(a.y(), b.y()) || fuzzyDiffers(a.width(), b.width()) ||
           fuzzyDiffers(a.height(), b.height());
}

// Copies the raw memory of the block, so Block has to be a plain struct or scalar, laid out as the
// shader reads it.
template <typename Block> QByteArray bytesOf(Block const& block)
{
    return QByteArray(reinterpret_cast<char const*>(&block), int(sizeof(block)));
}

// The key's background picture in a texture of the context's device; null when the file does not load.
std::shared_ptr<media::IVideoSample> loadPicture(RenderContext* context, QString const& path)
{
    RenderEngine* const engine = context ? context->engine() : nullptr;
    if (!engine)
        return nullptr;
    Texture* const texture = ImageUploader(engine).upload(path);
    return texture ? std::make_shared<media::TextureSample>(texture, true) : nullptr;
}

} // namespace

// usePalette, useChromaKey and rounded() decide which blocks fragmentBytes binds, so none of them
// may change without the reinit that brings the shader variant into line.
class VideoLayerPainter::Impl
{
public:
    Impl(VideoLayerPainter* o, RenderContext* c) : owner(o), context(c)
    {
        // refreshHsl refills a table only when its filter differs from the cached one, so these
        // ones stay in force while the settings still equal a default Filter.
        std::fill(std::begin(hsl.hueFilter), std::end(hsl.hueFilter), 1.0f);
        std::fill(std::begin(hsl.satFilter), std::end(hsl.satFilter), 1.0f);
        std::fill(std::begin(hsl.lumFilter), std::end(hsl.lumFilter), 1.0f);
    }

    PainterFunctionFrame* makeFrame()
    {
        if (!frame)
            frame = std::make_unique<PainterFunctionFrame>(context, owner);
        return frame.get();
    }

    PainterFunctionNoise* makeNoise()
    {
        if (!noise)
            noise = std::make_unique<PainterFunctionNoise>(context, owner);
        return noise.get();
    }

    void makeBoth()
    {
        makeFrame();
        makeNoise();
    }

    bool rounded() const { return isRounded(cornerRadius, cornerRect); }

    void setUsePalette(bool use)
    {
        if (use == usePalette)
            return;
        usePalette = use;
        makeBoth();
        frame->setNeedsReinit();
        noise->setNeedsReinit();
    }

    void refreshHsl(chromakey::hsl::ISettings const& settings)
    {
        chromakey::hsl::Filter const hue = settings.hueFilter();
        if (hue != hueFilter) {
            fillHueTable(hsl.hueFilter, hue);
            hueFilter = hue;
        }
        chromakey::hsl::Filter const saturation = settings.saturationFilter();
        if (saturation != satFilter) {
            fillLevelTable(hsl.satFilter, saturation);
            satFilter = saturation;
        }
        chromakey::hsl::Filter const luminance = settings.luminanceFilter();
        if (luminance != lumFilter) {
            fillLevelTable(hsl.lumFilter, luminance);
            lumFilter = luminance;
        }
        hsl.shrinkRadius = std::uint32_t(std::max(settings.shrinkCountours(), 0));
        // hueFilter is already the new one here. A result of 1, 2 or 3 clears the flag for red,
        // green or blue: 2 gives spillNotRed true, spillNotGreen false, spillNotBlue true. With
        // spill reduction off or a hue width of 0, the result is 0 and all three are true.
        int const reducing =
            settings.spillReductionEnabled() && hueFilter.width > 0 ? chromakey::hsl::getReducingColor(hueFilter) : 0;
        hsl.spillNotRed = reducing != 1;
        hsl.spillNotGreen = reducing != 2;
        hsl.spillNotBlue = reducing != 3;
    }

    VideoLayerPainter* const owner;
    RenderContext* const context;
    std::unique_ptr<PainterFunctionFrame> frame;
    std::unique_ptr<PainterFunctionNoise> noise;
    bool usePalette = false;
    bool useChromaKey = false;
    Palette palette;
    float cornerRadius = 0;
    QRectF cornerRect{0, 0, 0, 0};
    float opacity = 1.0f;
    // 1 is the HSL key, 0 the YUV ellipsoid; fragmentBytes picks the block by it.
    int chromaKeyAlgorithm = 1;
    HSLKeyingSettings hsl;
    YUVEllipsoidSettings yuv;
    std::shared_ptr<media::IVideoSample> background;
    QString backgroundPath;
    chromakey::hsl::Filter hueFilter;
    chromakey::hsl::Filter satFilter;
    chromakey::hsl::Filter lumFilter;
    // What a keyed layer's background picture is drawn with.
    PlainPainterFilter plain;
};

VideoLayerPainter::VideoLayerPainter(RenderContext* context) : d(std::make_unique<Impl>(this, context)) {}

VideoLayerPainter::~VideoLayerPainter() = default;

void VideoLayerPainter::processChromakey(chromakey::IChromakey const& chromakey, bool disableIfUnused)
{
    bool const use = chromakey.isEnabled() || !disableIfUnused;
    if (use != d->useChromaKey) {
        // Set before the push below, since setAlgorithmSettings ignores settings while this is
        // false.
        d->useChromaKey = use;
        d->makeFrame()->setNeedsReinit();
    }
    if (!use)
        return;
    // Only the layer's own key knows its current parameters; an enabled one pushes them back here.
    if (auto const* const key = dynamic_cast<chromakey::Chromakey const*>(&chromakey))
        key->setCurParams(this);
}

void VideoLayerPainter::processPalette(Palette const& palette, bool disableIfUnused)
{
    if (!canModifyImage(palette) && disableIfUnused) {
        disablePalette();
        return;
    }
    d->setUsePalette(true);
    d->palette = palette;
}

void VideoLayerPainter::processOpacity(int opacity, bool disableIfUnused)
{
    if (opacity >= 100 && disableIfUnused)
        return;
    // Percent to a factor: 50 gives 0.5, -5 gives 0 and 150 gives 1.
    float const value = float(std::clamp(opacity, 0, 100)) / 100.0f;
    if (value == d->opacity)
        return;
    d->opacity = value;
    // No reinit is asked for: fragmentBytes binds the current opacity on each draw.
    d->makeBoth();
}

void VideoLayerPainter::processRoundedCorners(float radius, QRectF rect, bool disableIfUnused)
{
    // Taken before the fields change, to tell a switch of rounding from a change of size: with a
    // proper rectangle, radius 0 to 0.1 needs another variant, 0.1 to 0.2 only new bytes.
    bool const wasRounded = d->rounded();
    if (!isRounded(radius, rect)) {
        if (disableIfUnused)
            return;
        // Radius 0 makes rounded() false whatever the rectangle, so corners rounded before become
        // square.
        radius = 0.0f;
        rect = QRectF(0, 0, 1, 1);
    }
    if (radius != d->cornerRadius)
        d->cornerRadius = radius;
    if (rectDiffers(rect, d->cornerRect))
        d->cornerRect = rect;
    if (d->rounded() != wasRounded) {
        d->makeBoth();
        d->frame->setNeedsReinit();
        d->noise->setNeedsReinit();
    }
}

void VideoLayerPainter::disableChromakey()
{
    if (!d->useChromaKey)
        return;
    d->useChromaKey = false;
    // The noise function is left alone, as its draw never binds a key block.
    d->makeFrame()->setNeedsReinit();
}

void VideoLayerPainter::disablePalette()
{
    d->setUsePalette(false);
}

render::IGpuLayerTransform* VideoLayerPainter::backgroundTransform()
{
    return &d->plain;
}

PainterFunction* VideoLayerPainter::drawNoiseFunction()
{
    return d->noise.get();
}

PainterFunction* VideoLayerPainter::drawFrameFunction()
{
    return d->frame.get();
}

bool VideoLayerPainter::usePalette() const
{
    return d->usePalette;
}

bool VideoLayerPainter::useRoundedCorners() const
{
    return d->rounded();
}

bool VideoLayerPainter::useChromaKey() const
{
    return d->useChromaKey;
}

int VideoLayerPainter::chromaKeyAlgorithm() const
{
    return d->chromaKeyAlgorithm;
}

bool VideoLayerPainter::chromaKeyShrinks() const
{
    return d->hsl.shrinkRadius >= 1;
}

// Indices run on without gaps: a block that is left out takes none and the later ones move down.
// From index 2, a rounded noise draw without palette gets the opacity at 2 and the corners at 3;
// the frame draw gets a palette at 3 and the corners at 4. The order of the blocks therefore has
// to match what the shader variant expects.
std::vector<std::pair<unsigned, QByteArray>> VideoLayerPainter::fragmentBytes(unsigned firstIndex,
                                                                              QSize const& targetSize, bool noise) const
{
    std::vector<std::pair<unsigned, QByteArray>> bound;
    unsigned index = firstIndex;
    auto bind = [&](QByteArray bytes) { bound.emplace_back(index++, std::move(bytes)); };
    bind(bytesOf(d->opacity));
    // The frame draw has a palette block in either case, a default one when no palette is in use.
    if (!noise || d->usePalette)
        bind(bytesOf(d->usePalette ? layerPalette(d->palette) : VideoLayerPalette()));
    if (d->rounded())
        bind(bytesOf(roundedCornerSettings(targetSize, d->cornerRadius, d->cornerRect)));
    if (!noise && d->useChromaKey) {
        if (d->chromaKeyAlgorithm == 1) {
            // The size is written into a copy, so the stored block, which hslBlock returns, keeps
            // its own resolution fields.
            QByteArray block = bytesOf(d->hsl);
            auto* const hsl = reinterpret_cast<HSLKeyingSettings*>(block.data());
            hsl->resolutionWidth = float(targetSize.width());
            hsl->resolutionHeight = float(targetSize.height());
            bind(std::move(block));
        } else if (d->chromaKeyAlgorithm == 0) {
            YUVEllipsoidSettings yuv = d->yuv;
            yuv.resolutionWidth = float(targetSize.width());
            yuv.resolutionHeight = float(targetSize.height());
            bind(bytesOf(yuv));
        }
    }
    return bound;
}

void VideoLayerPainter::setUniformValues(platform::metal::RenderEncoder& encoder, unsigned firstIndex,
                                         QSize const& targetSize, bool noise)
{
    for (auto const& [index, bytes] : fragmentBytes(firstIndex, targetSize, noise))
        encoder.setFragmentBytes(index, bytes.constData(), std::size_t(bytes.size()));
}

void VideoLayerPainter::setAlgorithmSettings(chromakey::IAlgorithmSettings const& settings)
{
    if (!d->useChromaKey)
        return;
    int algorithm = 0;
    // Settings that are not of the kind they claim give nothing to key with: the key stays as it was.
    if (settings.algorithmType() == chromakey::AlgorithmType::hsl_keying) {
        auto const* const hsl = dynamic_cast<chromakey::hsl::ISettings const*>(&settings);
        if (!hsl)
            return;
        // Read before refreshHsl overwrites the radius: 0 to 2 changes the variant, 2 to 3 only
        // the value. If the YUV key was in use, the algorithm switch below asks for the reinit
        // anyway.
        bool const shrank = chromaKeyShrinks();
        d->refreshHsl(*hsl);
        algorithm = 1;
        // The HSL key that shrinks and the one that does not are variants of their own.
        if (chromaKeyShrinks() != shrank && d->chromaKeyAlgorithm == 1)
            d->makeFrame()->setNeedsReinit();
    } else {
        auto const* const yuv = dynamic_cast<chromakey::yuv_ellipsoid::ISettings const*>(&settings);
        if (!yuv)
            return;
        fillYuvBlock(d->yuv, yuv->ellipsoidDesc(), yuv->softness(), yuv->spillReduction());
        algorithm = 0;
    }
    if (algorithm != d->chromaKeyAlgorithm) {
        d->chromaKeyAlgorithm = algorithm;
        d->makeFrame()->setNeedsReinit();
    }
}

void VideoLayerPainter::setBlurRadius(unsigned int radius)
{
    d->hsl.blurRadius = radius;
    d->yuv.blurRadius = radius;
}

void VideoLayerPainter::setBackground(QString const& path)
{
    if (path == d->backgroundPath)
        return;
    // A picture that fails to load leaves background null in place of the former one. The path is
    // stored all the same, so it is not loaded again until another has been set.
    d->background = loadPicture(d->context, path);
    d->backgroundPath = path;
}

float VideoLayerPainter::opacity() const
{
    return d->opacity;
}

float VideoLayerPainter::cornerRadius() const
{
    return d->cornerRadius;
}

QRectF VideoLayerPainter::cornerRect() const
{
    return d->cornerRect;
}

HSLKeyingSettings const& VideoLayerPainter::hslBlock() const
{
    return d->hsl;
}

YUVEllipsoidSettings const& VideoLayerPainter::yuvBlock() const
{
    return d->yuv;
}

std::shared_ptr<media::IVideoSample> VideoLayerPainter::background() const
{
    return d->background;
}

} // namespace core::video::metal
