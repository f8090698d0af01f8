/*
 * Fills one of two textures with each new live frame while the other stays on screen, and swaps
 * their roles by flipping one index once the uploader has accepted the frame. Both offer() and
 * shown() work from that index, so the picture changes only through a successful upload. The
 * textures must be made by create() before an offer can succeed; until then offers answer NotReady
 * and shown() is null.
 */
#include "ui/video/live_texture_pair.h"

#include "libcore/media/image_sample.h"
#include "libcore/video/gl/texture.h"
#include "libcore/video/gl/transfer/pbo_image_uploader.h"

#include <qopengl.h>

namespace ui::video {

LiveTexturePair::LiveTexturePair() = default;
LiveTexturePair::~LiveTexturePair() = default;

void LiveTexturePair::create(core::gl::Functions* functions)
{
    m_textures.clear();
    for (int i = 0; i < 2; ++i) {
        m_textures.push_back(std::make_unique<core::gl::Texture>(GL_RGBA, 0, false));
        m_textures.back()->setFunctions(functions);
        m_textures.back()->generate();
    }
    m_uploadIndex = 0;
    // Forgetting the frame lets the same one be offered again and fill the new, still empty
    // textures.
    m_lastFrame.reset();
}

bool LiveTexturePair::isCreated() const
{
    return m_textures.size() == 2;
}

void LiveTexturePair::setFunctions(core::gl::Functions* functions)
{
    for (auto const& texture : m_textures)
        texture->setFunctions(functions);
}

void LiveTexturePair::release()
{
    m_textures.clear();
    m_lastFrame.reset();
}

LiveTexturePair::Offer LiveTexturePair::offer(std::shared_ptr<core::media::ImageSample> const& frame,
                                              core::gl::PBOImageUploader* uploader)
{
    if (frame == m_lastFrame)
        return Offer::Same;
    // Leaving before the frame is stored keeps a retry of it from being answered with Same.
    if (!isCreated())
        return Offer::NotReady;
    core::gl::Texture* const target = m_textures[m_uploadIndex].get();
    if (!target->isReady())
        return Offer::NotReady;
    // The frame is kept either way: a refused one is not offered to the uploader again at every repaint, and an
    // uploaded one must stay alive while its pixels may still be read.
    m_lastFrame = frame;
    if (!frame || !uploader || !uploader->upload(frame->image(), target))
        return Offer::Refused;
    // With index 0 the frame went into texture 0; the index becomes 1 and shown() gives 1 ^ 1 = 0,
    // the one just filled.
    m_uploadIndex ^= 1;
    return Offer::Uploaded;
}

core::gl::Texture* LiveTexturePair::shown() const
{
    if (!isCreated())
        return nullptr;
    return m_textures[m_uploadIndex ^ 1].get();
}

int LiveTexturePair::uploadIndex() const
{
    return m_uploadIndex;
}

} // namespace ui::video
