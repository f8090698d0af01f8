#pragma once

#include <QSizeF>

#include <map>
#include <memory>

namespace core::media {
class ITexture;
class ImageSample;
class IVideoSample;
class VideoSamplePool;
} // namespace core::media

namespace core::settings {
class Video;
}

namespace core::video {
class IPainter;
}

namespace core::video::chromakey {
class Chromakey;
}

namespace core::video::player {
class Player;
}

namespace core::video::portrait_matting {
class Effect;
}

namespace core::video::render {
class IContext;
class IGpuLayerTransform;
class IImageDownloader;
} // namespace core::video::render

namespace core::video::layer {

// What a layer's drawing steps draw with: the layer's player, chroma key and matting effect, and the frames,
// painter and GPU transforms the steps keep from one draw to the next. The video thread's alone; the GPU objects
// are made on the first GPU draw, through the context's factory.
struct LayerDrawResources
{
    // The GPU transforms of a layer's drawing, one per use.
    enum GpuTransform : int
    {
        MattingTransform = 0,
        BackgroundTransform = 1,
        PictureTransform = 2,
        CompositionTransform = 3,
    };

    LayerDrawResources(player::Player& player, chromakey::Chromakey& chromakey, portrait_matting::Effect& matting,
                       settings::Video* video);
    ~LayerDrawResources();

    LayerDrawResources(LayerDrawResources const&) = delete;
    LayerDrawResources& operator=(LayerDrawResources const&) = delete;

    // Makes the pool, the read-back and the painter of a GPU context on first use.
    void prepareGpu(render::IContext* context);
    // A frame to draw into, of the size rounded to whole pixels, cleared to transparent; empty when none can be
    // had.
    std::shared_ptr<media::IVideoSample> scratchFrame(QSizeF const& size, bool gpu);
    // The transform of that use, made through the context's factory on first use.
    render::IGpuLayerTransform* gpuTransform(GpuTransform use, render::IContext* context);
    // The key's background as a sample of this context: the source's own texture when it made one, an upload of
    // its picture otherwise; empty when there is none.
    std::shared_ptr<media::IVideoSample> backgroundTexture(render::IContext* context);
    // Reads the scratch picture back for the chroma key's automatic set-up, waiting one frame period at most.
    void autosetupFromScratch(std::shared_ptr<media::IVideoSample> scratch);

    player::Player& player;
    chromakey::Chromakey& chromakey;
    portrait_matting::Effect& matting;
    settings::Video* const video;

    std::shared_ptr<media::VideoSamplePool> gpuPool;
    std::unique_ptr<render::IImageDownloader> downloader;
    std::unique_ptr<IPainter> painter;
    std::shared_ptr<media::ImageSample> softwareScratch;
    std::map<int, std::shared_ptr<render::IGpuLayerTransform>> gpuTransforms;
};

// The texture a GPU sample holds, null for a sample in main memory.
media::ITexture* textureOf(std::shared_ptr<media::IVideoSample> const& sample);

} // namespace core::video::layer
