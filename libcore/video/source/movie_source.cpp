/*
 * Plays a movie file in a layer through two shared objects. The movie itself answers for state,
 * error, duration, picture size and whether there is sound; the callback built on it takes play,
 * pause and position and hands out the current picture and the sound. Drawing takes the callback's
 * picture through the crop held in the base of Impl, and drawForUser then puts an error text or
 * the loading animation over it.
 */
#include "libcore/video/source/movie_source.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/movie/movie.h"
#include "libcore/media/movie/movie_callback.h"
#include "libcore/video/helpers/loading_animation.h"
#include "libcore/video/interfaces/i_painter.h"
#include "libcore/video/source/croppable_source_impl.h"
#include "libcore/video/source/info/movie_info.h"

#include <QString>
#include <QTextStream>

namespace core::video::source {
namespace {

// The movie's errors as the user reads them; the file names and formats they describe need no translation.
QString movieErrorText(int error)
{
    // Codes outside 9 to 16 give an empty text, which drawForUser treats as no error: it goes on
    // to the buffering check instead of showing a message.
    switch (error) {
    case 9:
        return QStringLiteral("Video is not available for current movie file.");
    case 10:
        return QStringLiteral("Movie file does not exist.");
    case 11:
        return QStringLiteral("Decode failed.");
    case 12:
        return QStringLiteral("Invalid source media.");
    case 13:
        return QStringLiteral("Movie file format not recognized.");
    case 14:
        return QStringLiteral("File failed to parse.");
    case 15:
        return QStringLiteral("Decoder not found.");
    case 16:
        return QStringLiteral("Encoder not found.");
    default:
        return {};
    }
}

} // namespace

struct Movie::Impl : public CroppableSourceImpl
{
    // A null descriptor is accepted: the crop part gets no crop info and the movie gets an empty
    // file name. The callback is made in the body because it needs the finished movie.
    Impl(ICore* core, info::MovieInfo* info, Movie* source)
        : CroppableSourceImpl(info ? info->cropInfo() : nullptr), owner(source),
          movie(std::make_shared<media::movie::Movie>(core, info ? info->file() : QString()))
    {
        VZ_LOG(P7::Debug, vz::log::Channel::Playlist) << "core::video::source::Movie::Movie()";
        callback = std::make_shared<media::movie::MovieCallback>(core, movie);
    }

    ~Impl() override
    {
        VZ_LOG(P7::Debug, vz::log::Channel::Playlist) << "core::video::source::Movie::~Movie()";
        // Released in the reverse order of construction, the callback before the movie it was
        // built on. Both are shared, so either lives on while someone else holds it.
        callback.reset();
        movie.reset();
    }

    Movie* const owner;
    std::shared_ptr<media::movie::Movie> movie;
    std::shared_ptr<media::movie::MovieCallback> callback;
};

Movie::Movie(ICore* core, QSharedPointer<info::MovieInfo> info, int id)
    : Source(core, info, id), d(std::make_unique<Impl>(core, info.data(), this))
{}

Movie::~Movie() = default;

int Movie::state() const
{
    switch (d->movie->state()) {
    case media::movie::Movie::Loading:
        return Loading;
    case media::movie::Movie::Ready:
        return Ready;
    case media::movie::Movie::Failed:
    // Any state value not named here counts as failed.
    default:
        return Failed;
    }
}

void Movie::play()
{
    d->callback->play();
}

void Movie::pause()
{
    d->callback->pause();
}

bool Movie::isPaused() const
{
    return d->callback->isPaused();
}

void Movie::draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect)
{
    // Read once, so that both comparisons judge the same value even if the state changes
    // meanwhile. Loading is let through as well as Ready, so a picture the callback already has
    // can still be drawn during a seek.
    int const movieState = d->movie->state();
    if (movieState != media::movie::Movie::Loading && movieState != media::movie::Movie::Ready) {
        if (painter)
            painter->drawNoise(target, paintedRect);
        return;
    }
    std::shared_ptr<media::IVideoSample> const frame = d->callback->currentVideoFrame();
    // Without a picture the target, sourceSize and paintedRect are left as they were.
    if (!frame)
        return;
    drawCroppedFrame(painter, target, frame, croppedRect(), sourceSize, paintedRect);
}

void Movie::drawForUser(QPainter* painter, QRectF const& rect)
{
    QString const text = errorMessage();
    if (!text.isEmpty()) {
        drawMessage(painter, rect, text);
        return;
    }
    if (d->callback->isBuffering())
        helpers::draw_loading_animation(painter, rect);
}

QString Movie::errorMessage() const
{
    return movieErrorText(d->movie->error());
}

void Movie::readAudio(float* buffer, unsigned int frames)
{
    d->callback->readAudio(buffer, frames, false);
}

unsigned int Movie::duration() const
{
    return d->movie->duration();
}

void Movie::setPosition(float position)
{
    d->callback->setPosition(position);
}

float Movie::position() const
{
    return d->callback->position();
}

bool Movie::hasAudio() const
{
    return d->movie->hasAudio();
}

std::shared_ptr<media::IVideoSample> Movie::currentFrame() const
{
    // The movie's state is not consulted here, unlike in draw: the caller gets whatever the
    // callback holds, which may be null.
    return d->callback->currentVideoFrame();
}

QSize Movie::frameSize() const
{
    return d->movie->frameSize();
}

QRectF Movie::croppedRect() const
{
    return d->CroppableSourceImpl::croppedRect();
}

void Movie::setCroppedRect(QRectF const& rect)
{
    d->CroppableSourceImpl::setCroppedRect(rect);
}

} // namespace core::video::source

#include "moc_movie_source.cpp"
