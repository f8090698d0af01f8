/*
 * Answers playback calls from what the worker has delivered so far: a player, an error code, or
 * neither. Without a player, commands do nothing and queries return a neutral value such as 0,
 * false or an invalid size. A player and a failure are not held together, since each setter checks
 * under the lock what is already there.
 */
#include "libcore/media/youtube/youtube_impl.h"

#include "libcore/media/frame.h"
#include "libcore/media/misc/mac/movie_player.h"

#include "libcore/misc/tsan_annotations.h"

#include <QMutexLocker>

namespace core::media::youtube {

namespace {

constexpr int kLoading = 0;
constexpr int kFailed = 1;
constexpr int kReady = 2;

// The impl's lock, with the ordering it gives made visible to ThreadSanitizer, which cannot see inside Qt.
class ImplLocker
{
public:
    explicit ImplLocker(QMutex* mutex) : m_locker(mutex), m_mutex(mutex) { core::misc::tsan::acquire(m_mutex); }
    // This body runs before m_locker is destroyed, so the release is noted while the mutex is
    // still held, just as the constructor notes the acquire after locking.
    ~ImplLocker() { core::misc::tsan::release(m_mutex); }
    ImplLocker(ImplLocker const&) = delete;
    ImplLocker& operator=(ImplLocker const&) = delete;

private:
    QMutexLocker m_locker;
    QMutex* const m_mutex;
};

} // namespace

YoutubeImpl::YoutubeImpl() = default;
YoutubeImpl::~YoutubeImpl() = default;

void YoutubeImpl::setMoviePlayer(std::shared_ptr<misc::mac::MoviePlayer> const& player)
{
    ImplLocker locker(&m_lock);
    if (!m_player && m_failure == 0)
        m_player = player;
}

void YoutubeImpl::setFailed(int error)
{
    ImplLocker locker(&m_lock);
    if (!m_player)
        m_failure = error;
}

int YoutubeImpl::state() const
{
    ImplLocker locker(&m_lock);
    if (!m_player)
        return m_failure != 0 ? kFailed : kLoading;
    // The player is asked each time, so a ready video turns to failed if its player reports an
    // error later.
    return m_player->error() != 0 ? kFailed : kReady;
}

int YoutubeImpl::error() const
{
    ImplLocker locker(&m_lock);
    return m_player ? m_player->error() : m_failure;
}

void YoutubeImpl::play()
{
    ImplLocker locker(&m_lock);
    // A call made before the player arrives is not remembered; the caller has to repeat it once
    // state() gives 2.
    if (m_player)
        m_player->play();
}

void YoutubeImpl::pause()
{
    ImplLocker locker(&m_lock);
    if (m_player)
        m_player->pause();
}

bool YoutubeImpl::isPaused() const
{
    ImplLocker locker(&m_lock);
    return m_player && m_player->isPaused();
}

unsigned int YoutubeImpl::duration() const
{
    ImplLocker locker(&m_lock);
    return m_player ? m_player->duration() : 0;
}

void YoutubeImpl::setPosition(unsigned int position)
{
    ImplLocker locker(&m_lock);
    if (m_player)
        m_player->setPosition(position);
}

unsigned int YoutubeImpl::position() const
{
    ImplLocker locker(&m_lock);
    return m_player ? m_player->position() : 0;
}

std::shared_ptr<Frame> YoutubeImpl::popBufferedFrame()
{
    std::shared_ptr<misc::mac::MoviePlayer> player;
    {
        ImplLocker locker(&m_lock);
        if (!m_player || m_player->error() != 0)
            return {};
        // This copy keeps the player alive during the pull, which runs without the lock.
        player = m_player;
    }
    return std::shared_ptr<Frame>(player->popNextMovieFrame());
}

QSize YoutubeImpl::frameSize() const
{
    ImplLocker locker(&m_lock);
    return m_player ? m_player->frameSize() : QSize();
}

bool YoutubeImpl::hasAudio() const
{
    // No lock is taken here: m_lock is not recursive, and isAudioAvailable locks it itself.
    return isAudioAvailable();
}

bool YoutubeImpl::isAudioAvailable() const
{
    ImplLocker locker(&m_lock);
    return m_player && m_player->isAudioAvailable();
}

} // namespace core::media::youtube
