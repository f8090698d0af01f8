/*
 * Turns a layer's key, palette, opacity and corner settings into fragment filters for its two
 * pictures, frame and noise. The process methods pass each setting to both painters, except the
 * chroma key, which only the frame has. Each painter owns its filters, lists the active ones
 * through funcs and is the shader source of its painter function. A change in which filters are
 * active asks for a rebuild through markRebuild, while a new value for an active filter is just
 * set on it.
 */
#include "libcore/video/gl/video_layer_painter.h"

#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/chromakey/hsl/i_settings.h"
#include "libcore/video/chromakey/yuv_ellipsoid/i_settings.h"
#include "libcore/video/gl/filters/filter_chroma_key_hsl.h"
#include "libcore/video/gl/filters/filter_chroma_key_yuv_ellipsoid.h"
#include "libcore/video/gl/filters/filter_opacity_func.h"
#include "libcore/video/gl/filters/filter_palette_func.h"
#include "libcore/video/gl/filters/filter_rounded_rect.h"
#include "libcore/video/gl/painter/painter_function.h"
#include "libcore/video/palette.h"

#include <QRectF>

#include <algorithm>
#include <climits>

namespace core::gl {

namespace {

// A radius alone is not enough: 0.1 with a rectangle of zero width counts as not rounded.
bool isRounded(float radius, QRectF const& rect)
{
    return radius > 0.0f && rect.width() > 0.0 && rect.height() > 0.0;
}

} // namespace

// ---- what both pictures share ----

VideoLayerPictureEffects::VideoLayerPictureEffects() = default;

VideoLayerPictureEffects::~VideoLayerPictureEffects() = default;

// Appends borrowed pointers in a fixed order: palette, rounded rectangle, opacity. The painter
// keeps ownership and may destroy a filter when settings change, so a list must not be kept across
// such a change.
void VideoLayerPictureEffects::appendEffects(QVector<FilterFragmentFunc*>& list) const
{
    if (m_usePalette && m_palette)
        list.append(m_palette.get());
    if (m_roundedRect)
        list.append(m_roundedRect.get());
    if (m_useOpacity && m_opacity)
        list.append(m_opacity.get());
}

void VideoLayerPictureEffects::setUsePalette(bool use)
{
    if (use != m_usePalette) {
        m_usePalette = use;
        markRebuild();
    }
    // Switching off keeps the filter object and only leaves it out of the list, so switching on
    // again reuses it.
    if (use && !m_palette)
        m_palette = std::make_unique<FilterPaletteFunc>();
}

void VideoLayerPictureEffects::setPalette(video::Palette const& palette)
{
    // A palette given while the use is off is dropped, so setUsePalette(true) has to come first.
    if (m_usePalette && m_palette)
        m_palette->setPalette(palette);
}

void VideoLayerPictureEffects::setOpacity(int opacity)
{
    // Full opacity needs no filter. Going from 100 to 50 adds it and asks for a rebuild, 50 to 30
    // only sets the value, and 30 to 100 takes it out of the list again.
    bool const use = opacity < 100;
    if (use != m_useOpacity) {
        m_useOpacity = use;
        markRebuild();
    }
    if (!use)
        return;
    if (!m_opacity)
        m_opacity = std::make_unique<FilterOpacityFunc>();
    m_opacity->setOpacity(opacity);
}

void VideoLayerPictureEffects::setRoundedRect(float radius, QRectF const& rect)
{
    // Here the filter's existence is itself the switch, so creating or destroying it is what asks
    // for a rebuild; a new radius or rectangle does not.
    if (isRounded(radius, rect)) {
        if (!m_roundedRect) {
            m_roundedRect = std::make_unique<FilterRoundedRect>();
            markRebuild();
        }
        m_roundedRect->setCornerRadius(radius);
        m_roundedRect->setClipRect(rect);
    } else if (m_roundedRect) {
        m_roundedRect.reset();
        markRebuild();
    }
}

// ---- frame picture ----

VideoLayerFramePainter::VideoLayerFramePainter() : m_function(std::make_unique<PainterFunctionFrame>())
{
    // The function is handed this painter as its source, so the painter has to stay at its address
    // while the function uses it.
    m_function->setFragmentShaderSource(this);
}

VideoLayerFramePainter::~VideoLayerFramePainter() = default;

QVector<FilterFragmentFunc*> VideoLayerFramePainter::funcs()
{
    // The key filter, if there is one, goes ahead of the shared effects. setChromakeySettings
    // drops one kind before it makes the other, so the two do not exist together.
    QVector<FilterFragmentFunc*> list;
    if (m_hsl)
        list.append(m_hsl.get());
    else if (m_yuv)
        list.append(m_yuv.get());
    appendEffects(list);
    return list;
}

void VideoLayerFramePainter::markRebuild()
{
    m_function->setReinitRequested(true);
}

void VideoLayerFramePainter::setUseChromaKey(bool use)
{
    if (use != m_useChromaKey) {
        m_useChromaKey = use;
        markRebuild();
    }
    if (!use) {
        m_hsl.reset();
        m_yuv.reset();
    }
}

void VideoLayerFramePainter::setBlurRadius(int radius)
{
    // With neither filter present the radius is lost, and a filter made later does not inherit it.
    // The radius must therefore be set after the settings, and again after a change of algorithm.
    if (m_yuv)
        m_yuv->setBlurRadius(radius);
    else if (m_hsl)
        m_hsl->setBlurRadius(radius);
}

void VideoLayerFramePainter::setChromakeySettings(video::chromakey::IAlgorithmSettings const& settings)
{
    namespace chromakey = video::chromakey;
    if (!m_useChromaKey)
        return;
    bool otherDeleted = false;
    if (settings.algorithmType() != chromakey::AlgorithmType::yuv_ellipsoid) {
        // A settings object that claims HSL keying but is not one gives no values: the picture stays unkeyed.
        auto const* hsl = dynamic_cast<chromakey::hsl::ISettings const*>(&settings);
        if (!hsl)
            return;
        if (m_yuv) {
            m_yuv.reset();
            otherDeleted = true;
        }
        if (!m_hsl)
            m_hsl = std::make_unique<FilterChromaKeyHSL>();
        m_hsl->setHueFilter(hsl->hueFilter());
        m_hsl->setSatFilter(hsl->saturationFilter());
        m_hsl->setLumFilter(hsl->luminanceFilter());
        m_hsl->setShrinkCountoursRadius(hsl->shrinkCountours());
        m_hsl->setSpillReductionEnabled(hsl->spillReductionEnabled());
    } else {
        auto const* yuv = dynamic_cast<chromakey::yuv_ellipsoid::ISettings const*>(&settings);
        // Returning before m_hsl is reset leaves the current filter in place.
        if (!yuv)
            return;
        if (m_hsl) {
            m_hsl.reset();
            otherDeleted = true;
        }
        if (!m_yuv)
            m_yuv = std::make_unique<FilterChromaKeyYUVEllipsoid>();
        m_yuv->setEllipsoidDesc(yuv->ellipsoidDesc());
        m_yuv->setSoftness(float(yuv->softness()));
        m_yuv->setSpillReduction(float(yuv->spillReduction()));
    }
    // Only a swap of algorithms asks for a rebuild here. The first filter after switching on
    // relies on the request setUseChromaKey already made, so the settings should follow before the
    // next draw.
    if (otherDeleted)
        markRebuild();
}

// ---- noise picture ----

VideoLayerNoisePainter::VideoLayerNoisePainter() = default;

VideoLayerNoisePainter::~VideoLayerNoisePainter() = default;

QVector<FilterFragmentFunc*> VideoLayerNoisePainter::funcs()
{
    QVector<FilterFragmentFunc*> list;
    appendEffects(list);
    return list;
}

void VideoLayerNoisePainter::markRebuild()
{
    // The constructor makes no function, so the first change of an effect creates it, with this
    // painter as its source.
    if (!m_function) {
        m_function = std::make_unique<PainterFunctionNoise>();
        m_function->setFragmentShaderSource(this);
    }
    m_function->setReinitRequested(true);
}

// ---- layer transform ----

VideoLayerPainter::VideoLayerPainter() : m_backgroundPainter(&m_alphaEnabler) {}

VideoLayerPainter::~VideoLayerPainter() = default;

void VideoLayerPainter::processChromakey(video::chromakey::IChromakey const& chromakey, bool disableIfUnused)
{
    if (!chromakey.isEnabled() && disableIfUnused) {
        disableChromakey();
        return;
    }
    // Must precede setCurParams, because setChromakeySettings ignores settings while the key is
    // off.
    m_framePainter.setUseChromaKey(true);
    // Only the layer's own key object knows its current parameters; any other key leaves the picture unkeyed.
    if (auto const* key = dynamic_cast<video::chromakey::Chromakey const*>(&chromakey))
        key->setCurParams(this);
}

void VideoLayerPainter::processPalette(video::Palette const& palette, bool disableIfUnused)
{
    // With disableIfUnused false, a palette that changes nothing still keeps its filter in the
    // shader, so a later palette needs no rebuild.
    if (!video::canModifyImage(palette) && disableIfUnused) {
        disablePalette();
        return;
    }
    m_framePainter.setUsePalette(true);
    m_noisePainter.setUsePalette(true);
    m_framePainter.setPalette(palette);
    m_noisePainter.setPalette(palette);
}

void VideoLayerPainter::processOpacity(int opacity, bool disableIfUnused)
{
    if (opacity >= 100 && disableIfUnused) {
        disableOpacity();
        return;
    }
    // 120 becomes 100, which setOpacity treats as no filter. The lower end is not limited here.
    int const value = std::min(opacity, 100);
    m_framePainter.setOpacity(value);
    m_noisePainter.setOpacity(value);
}

void VideoLayerPainter::processRoundedCorners(float radius, QRectF rect, bool disableIfUnused)
{
    if (isRounded(radius, rect)) {
        m_framePainter.setRoundedRect(radius, rect);
        m_noisePainter.setRoundedRect(radius, rect);
        return;
    }
    if (disableIfUnused) {
        disableRoundedCorners();
        return;
    }
    // The zero radius alone makes setRoundedRect drop the filter; the rectangle has no influence.
    QRectF const whole(0, 0, 1, 1);
    m_framePainter.setRoundedRect(0.0f, whole);
    m_noisePainter.setRoundedRect(0.0f, whole);
}

void VideoLayerPainter::disableChromakey()
{
    // The noise picture is not keyed, so only the frame painter is told.
    m_framePainter.setUseChromaKey(false);
}

void VideoLayerPainter::disablePalette()
{
    m_framePainter.setUsePalette(false);
    m_noisePainter.setUsePalette(false);
}

PainterFunction* VideoLayerPainter::drawNoiseFunction()
{
    return m_noisePainter.painterFunction();
}

PainterFunction* VideoLayerPainter::drawFrameFunction()
{
    return m_framePainter.painterFunction();
}

void VideoLayerPainter::setAlgorithmSettings(video::chromakey::IAlgorithmSettings const& settings)
{
    m_framePainter.setChromakeySettings(settings);
}

void VideoLayerPainter::setBlurRadius(unsigned int radius)
{
    // Capping before the cast keeps a huge radius from turning negative: 4294967295 becomes
    // INT_MAX, not -1.
    m_framePainter.setBlurRadius(int(std::min<unsigned int>(radius, INT_MAX)));
}

// Ignores its arguments, so rounded corners have no effect on this painter.
void VideoLayerChromaKeyBackgroundPainter::processRoundedCorners(float, QRectF, bool) {}

} // namespace core::gl
