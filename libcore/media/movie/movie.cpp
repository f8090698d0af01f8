/*
 * Passes each call to the FileImpl made in the constructor, with nothing cached or locked on the
 * way, so its threading rules hold here.
 */
#include "libcore/media/movie/movie.h"

#include "libcore/media/frame.h"
#include "libcore/media/movie/file_impl.h"

namespace core::media::movie {

Movie::Movie(core::video::ICore* core, QString const& path) : d(std::make_unique<misc::mac::FileImpl>(core, path)) {}

Movie::~Movie() = default;

int Movie::state() const
{
    // FileImpl's 0, 1 and 2 must match Loading, Failed and Ready.
    return d->state();
}

int Movie::error() const
{
    return d->error();
}

bool Movie::isBuffering() const
{
    return d->isBuffering();
}

unsigned int Movie::bufferedPosition() const
{
    return d->bufferedPosition();
}

unsigned int Movie::duration() const
{
    return d->duration();
}

void Movie::setPosition(unsigned int position)
{
    d->setPosition(position);
}

unsigned int Movie::position() const
{
    return d->position();
}

std::shared_ptr<Frame> Movie::popBufferedFrame()
{
    return d->popBufferedFrame();
}

QSize Movie::frameSize() const
{
    return d->frameSize();
}

bool Movie::hasAudio() const
{
    // Tells that the audio track reports no error, not that it has finished opening.
    return d->isAudioAvailable();
}

} // namespace core::media::movie
