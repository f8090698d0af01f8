#pragma once

// Objects a back-end's factory makes whose operations the back-ends define for themselves.

#include <QRectF>

#include <cstdint>
#include <list>
#include <memory>

class QColor;
class QImage;
class QPoint;
class QRect;

namespace core::video {
struct Palette;
}

namespace core::video::chromakey {
class IChromakey;
}

namespace core::video::transition {
enum class Type : std::int32_t;
}

namespace core::media {
class ITexture;
class IVideoSample;
} // namespace core::media

namespace core::video::render {

// Reads samples back into images through a ring of buffers: a download started now is read one or more frames
// later, so that the GPU never waits on the reader.
class IImageDownloader
{
public:
    virtual ~IImageDownloader() = default;
    virtual void setBufferCount(unsigned int count) = 0;
    virtual void startDownloading(std::shared_ptr<media::IVideoSample>& sample) = 0;
    // True when the latest finished download was ready within the time.
    virtual bool waitLatestReady(unsigned long long timeoutNs) = 0;
    virtual bool copyLatestReady(QImage& image) = 0;
};

// Reads one pixel of a texture.
class IPixelDownloader
{
public:
    virtual ~IPixelDownloader() = default;
    virtual QColor getPixel(QPoint const& point, media::ITexture* texture) = 0;
};

// Turns a QImage or an image file into a sample.
class IImageUploader
{
public:
    virtual ~IImageUploader() = default;
};

class IBlurPainter
{
public:
    virtual ~IBlurPainter() = default;
    // The regions to blur from now on, in frame coordinates from 0 to 1, y downwards.
    virtual void resetMask(std::list<QRectF> const& mask) = 0;
    // The blurred frame (the frame itself when blurred in place), or null when the painter could do nothing.
    virtual std::shared_ptr<media::IVideoSample> applyBlur(std::shared_ptr<media::IVideoSample>& frame) = 0;
    virtual void setVisible(bool visible) = 0;
};

// The effects a layer's picture gets on the GPU: chroma key, palette, opacity and rounded corners. The layer
// states them before each draw; disableIfUnused says whether a neutral value switches the effect off.
class IGpuLayerTransform
{
public:
    virtual ~IGpuLayerTransform() = default;
    virtual void processChromakey(chromakey::IChromakey const& chromakey, bool disableIfUnused) = 0;
    virtual void processPalette(Palette const& palette, bool disableIfUnused) = 0;
    // Percent, 100 fully opaque.
    virtual void processOpacity(int opacity, bool disableIfUnused) = 0;
    // The radius as a fraction of the shorter half side; the rect in the drawn quad's texture coordinates.
    virtual void processRoundedCorners(float radius, QRectF rect, bool disableIfUnused) = 0;
    virtual void disableChromakey() = 0;
    virtual void disablePalette() = 0;
    virtual void disableOpacity() = 0;
    virtual void disableRoundedCorners() = 0;
    // The transform the layer's chroma-key background picture is drawn with, under the keyed picture: none of the
    // layer's effects, only what the back-end needs to draw a picture with alpha. The transform itself by default;
    // it lives as long as this one.
    virtual IGpuLayerTransform* backgroundTransform() { return this; }
};

// Draws a scene transition of the given type between two samples into the target at a progress of 0 to 1.
class ITransitionRenderer
{
public:
    virtual ~ITransitionRenderer() = default;
    virtual void run(transition::Type type, std::shared_ptr<media::IVideoSample> const& target, QRect const& rect,
                     std::shared_ptr<media::IVideoSample> const& first,
                     std::shared_ptr<media::IVideoSample> const& second, double progress) = 0;
};

} // namespace core::video::render
