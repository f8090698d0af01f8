/*
 * Stands in front of a movie player that arrives later, or never. Until setMoviePlayer() or
 * setFailed() is called the state is loading, and playback calls do nothing or return empty
 * values. m_lock guards the player and the failure code, so both are read as one consistent pair.
 */
#include "core/media/youtube/youtube_impl.h"

#include "libcore/media/frame.h"
#include "libcore/media/misc/mac/movie_player.h"

#include <QMutexLocker>

namespace core::media::youtube {

namespace {

constexpr int kLoading = 0;
constexpr int kFailed = 1;
constexpr int kReady = 2;

} // namespace

YoutubeImpl::YoutubeImpl() = default;
YoutubeImpl::~YoutubeImpl() = default;

void YoutubeImpl::setMoviePlayer(std::shared_ptr<misc::mac::MoviePlayer> const& player)
{
    QMutexLocker locker(&m_lock);
    // The first outcome wins: after setFailed(5) a player that arrives late is ignored, and once
    // there is a player setFailed() changes nothing.
    if (!m_player && m_failure == 0)
        m_player = player;
}

void YoutubeImpl::setFailed(int error)
{
    QMutexLocker locker(&m_lock);
    if (!m_player)
        m_failure = error;
}

int YoutubeImpl::state() const
{
    QMutexLocker locker(&m_lock);
    if (!m_player)
        return m_failure != 0 ? kFailed : kLoading;
    // The player is asked each time, so an error it meets later still turns ready into failed.
    return m_player->error() != 0 ? kFailed : kReady;
}

int YoutubeImpl::error() const
{
    QMutexLocker locker(&m_lock);
    return m_player ? m_player->error() : m_failure;
}

void YoutubeImpl::play()
{
    QMutexLocker locker(&m_lock);
    if (m_player)
        m_player->play();
}

void YoutubeImpl::pause()
{
    QMutexLocker locker(&m_lock);
    if (m_player)
        m_player->pause();
}

bool YoutubeImpl::isPaused() const
{
    QMutexLocker locker(&m_lock);
    return m_player && m_player->isPaused();
}

unsigned int YoutubeImpl::duration() const
{
    QMutexLocker locker(&m_lock);
    return m_player ? m_player->duration() : 0;
}

void YoutubeImpl::setPosition(unsigned int position)
{
    QMutexLocker locker(&m_lock);
    if (m_player)
        m_player->setPosition(position);
}

unsigned int YoutubeImpl::position() const
{
    QMutexLocker locker(&m_lock);
    return m_player ? m_player->position() : 0;
}

std::shared_ptr<Frame> YoutubeImpl::popBufferedFrame()
{
    std::shared_ptr<misc::mac::MoviePlayer> player;
    {
        QMutexLocker locker(&m_lock);
        if (!m_player || m_player->error() != 0)
            return {};
        // The copy keeps the player alive while the frame is fetched outside the lock, so a slow
        // fetch does not hold up the other methods.
        player = m_player;
    }
    return std::shared_ptr<Frame>(player->popNextMovieFrame());
}

QSize YoutubeImpl::frameSize() const
{
    QMutexLocker locker(&m_lock);
    // Without a player this is a default QSize, which is invalid (-1 by -1), not 0 by 0.
    return m_player ? m_player->frameSize() : QSize();
}

bool YoutubeImpl::hasAudio() const
{
    return isAudioAvailable();
}

bool YoutubeImpl::isAudioAvailable() const
{
    QMutexLocker locker(&m_lock);
    return m_player && m_player->isAudioAvailable();
}

} // namespace core::media::youtube
