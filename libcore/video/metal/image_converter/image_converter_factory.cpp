/*
 * Looks up the conversion description for a pixel format, then builds a converter from it and
 * initialises it before handing it over. The lookup has already logged a format it does not know.
 */
#include "libcore/video/metal/image_converter/image_converter_factory.h"

#include "libcore/video/metal/image_converter/image_converter.h"
#include "libcore/video/metal/image_converter/image_converter_formats.h"

#include <memory>

namespace core::video::metal {

render::IConverter* getImageConverter(RenderContext* context, media::PixelFormat format,
                                      media::IVideoSampleCallback* callback)
{
    render::ConverterFormat const converterFormat = render::getImageConverterFormat(format);
    if (converterFormat.getFormat() == media::PixelFormat::Unknown)
        return nullptr;
    auto converter = std::make_unique<ImageConverter>(context, converterFormat, callback);
    // init() returns no result, so a converter whose pipeline could not be built is still
    // returned, not null.
    converter->init();
    return converter.release();
}

} // namespace core::video::metal
