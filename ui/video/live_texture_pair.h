#pragma once

#include <memory>
#include <vector>

namespace core::gl {
class Functions;
class PBOImageUploader;
class Texture;
} // namespace core::gl
namespace core::media {
class ImageSample;
}

namespace ui::video {

// The OpenGL preview's double buffer: a new frame goes into the texture that is not on screen, and only once it is
// there does that texture become the shown one. An upload the uploader refuses leaves the shown texture as it was,
// so the preview keeps the last good picture instead of a texture with stale or no content.
//
// Used where the textures' context is current.
class LiveTexturePair
{
public:
    enum class Offer
    {
        Uploaded,
        // The frame is the one offered last: nothing to do.
        Same,
        // The texture to write is still in use; the frame is not taken, the next offer tries again.
        NotReady,
        // The uploader did not take the frame (a null image or another format than premultiplied ARGB32).
        Refused,
    };

    LiveTexturePair();
    ~LiveTexturePair();
    LiveTexturePair(LiveTexturePair const&) = delete;
    LiveTexturePair& operator=(LiveTexturePair const&) = delete;

    // Makes the two RGBA textures on unit 0, replacing any earlier ones.
    void create(core::gl::Functions* functions);
    bool isCreated() const;
    void setFunctions(core::gl::Functions* functions);
    // Deletes the textures (their context must be current) and lets the last frame go.
    void release();

    Offer offer(std::shared_ptr<core::media::ImageSample> const& frame, core::gl::PBOImageUploader* uploader);

    // The texture most recently filled, null before the textures exist; its size is empty before the first upload.
    core::gl::Texture* shown() const;
    // The index of the texture the next upload writes.
    int uploadIndex() const;

private:
    std::vector<std::unique_ptr<core::gl::Texture>> m_textures;
    unsigned char m_uploadIndex = 0;
    std::shared_ptr<core::media::ImageSample> m_lastFrame;
};

} // namespace ui::video
