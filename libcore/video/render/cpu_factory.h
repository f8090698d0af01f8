#pragma once

#include "libcore/video/interfaces/render/i_factory.h"

namespace core::video::render {

// The factory of the software back-end: samples are core::media::ImageSamples of 32-bit premultiplied ARGB.
// There are no textures, downloaders, uploaders, transition renderers or GPU layer transforms: those operations
// give null, and callers take their QPainter paths instead.
class CpuFactory : public IFactory
{
public:
    explicit CpuFactory(IContext* context);
    ~CpuFactory() override;

    // With data the image uses those pixels in place, without copying: the caller keeps them alive and unchanged
    // as long as the sample lives. Without data the content is undefined.
    media::IVideoSample* createSample(unsigned int width, unsigned int height, char const* data) const override;
    // Shares the image's pixels (no copy); the sample keeps them alive itself. The image must have 32-bit pixels.
    media::IVideoSample* createSample(QImage const& image) const override;
    IPainter* createPainter(media::ITexture* texture) const override;
    IBlurPainter* createBlurPainter() const override;
    std::shared_ptr<IGpuLayerTransform> createGpuLayerTransform(IContext* context) const override;
    // The context and the colour space are not used: the conversions are BT.601 and run on the caller's thread.
    IConverter* createImageConverter(IContext* context, media::PixelFormat format, media::YUVColorSpace colorSpace,
                                     media::IVideoSampleCallback* callback) const override;
};

} // namespace core::video::render
