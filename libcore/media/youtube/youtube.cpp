/*
 * Finds a playable stream for a web page on a worker thread and passes its player to a
 * YoutubeImpl, to which the public calls are forwarded. createYoutube resolves the page, then
 * opens streams one after another in the table's order until one loads without an error. The
 * worker ends by installing the player it got back or by recording a failure, unless the cancel
 * flag was set in the meantime.
 */
#include "libcore/media/youtube/youtube.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/frame.h"
#include "libcore/media/misc/mac/movie_player.h"
#include "libcore/media/pixel_format.h"
#include "libcore/media/youtube/format_table.h"
#include "libcore/media/youtube/youtube_impl.h"
#include "libcore/misc/youtube_stream_config.h"

#include <QDebug>

#include <algorithm>
#include <chrono>
#include <exception>

namespace core::media::youtube {

namespace {

constexpr vz::log::Channel kLogModule = vz::log::Channel::Media;
constexpr auto kOpeningPoll = std::chrono::milliseconds(50);

} // namespace

std::shared_ptr<misc::mac::MoviePlayer> createYoutube(QString const& url, YoutubeQuality quality,
                                                      core::video::ICore* core, std::atomic<bool> const& cancelled)
{
    qDebug() << "createYoutube";
    core::misc::YoutubeStreamConfig config;
    try {
        config = core::misc::generateYoutubeStreamConfigByUrl(url, &cancelled);
    } catch (std::exception const& e) {
        qDebug() << "createYoutube: no streams:" << e.what();
        return {};
    } catch (...) {
        return {};
    }

    std::vector<FormatTableRow> const order = generateFormatTable(quality);
    qDebug() << "streams" << config.streams.size();

    std::shared_ptr<misc::mac::MoviePlayer> candidate;
    for (FormatTableRow const& row : order) {
        auto const stream = std::find_if(config.streams.begin(), config.streams.end(),
                                         [&](auto const& s) { return s.itag == row.tag; });
        if (stream == config.streams.end())
            continue;
        if (cancelled)
            return {};
        VZ_LOG(P7::Info, kLogModule) << "trying url: " << row.tag << " " << stream->url;
        // Frees the previous failed player before the next one is built; the assignment alone
        // would keep both alive while the new one is constructed.
        candidate.reset();
        candidate = std::make_shared<misc::mac::MoviePlayer>(stream->url, 0, core, 2, 44100);
        if (candidate->error() != 0)
            continue;
        VZ_LOG(P7::Info, kLogModule) << "Capturing youtube tag: " << row.tag;
        for (;;) {
            if (cancelled)
                return {};
            if (!candidate->isLoading())
                break;
            std::this_thread::sleep_for(kOpeningPoll);
        }
        // The flag may have been set just as loading ended, so it is read again before a player is
        // handed out.
        if (cancelled)
            return {};
        if (candidate->error() == 0)
            return candidate;
    }
    // Holds the last player that failed, so that its own error can be reported, or nothing when no
    // stream carried a tag of the table.
    return candidate;
}

Youtube::Youtube(QString const& url, YoutubeQuality quality, core::video::ICore* core)
    : m_impl(std::make_unique<YoutubeImpl>())
{
    YoutubeImpl* const impl = m_impl.get();
    std::atomic<bool> const& cancelled = m_cancelled;
    // Started in the body, after every member is initialised, because the thread reads
    // m_cancelled, which is declared after m_worker. The raw impl pointer stays valid because the
    // destructor joins the thread before it frees the impl.
    m_worker = std::thread([url, quality, core, impl, &cancelled] {
        std::shared_ptr<misc::mac::MoviePlayer> player;
        // An exception leaving a thread's function would end the program; here it counts as having
        // no player.
        try {
            player = createYoutube(url, quality, core, cancelled);
        } catch (...) {
            player.reset();
        }
        if (cancelled)
            return; // the player, if any, goes with this thread; nothing is installed on an object being destroyed
        if (player)
            impl->setMoviePlayer(player);
        else
            // Staying in loading for ever would leave the layer waiting on a page that will never play.
            impl->setFailed(static_cast<int>(Error::InvalidSourceMedia));
    });
}

Youtube::~Youtube()
{
    // The order matters: the flag lets the worker leave its loops, the join waits for its last use
    // of the impl, and only then is the impl freed.
    m_cancelled = true;
    if (m_worker.joinable())
        m_worker.join();
    m_impl.reset();
}

int Youtube::state() const
{
    return m_impl->state();
}

int Youtube::error() const
{
    return m_impl->error();
}

void Youtube::play()
{
    m_impl->play();
}

void Youtube::pause()
{
    m_impl->pause();
}

bool Youtube::isPaused() const
{
    return m_impl->isPaused();
}

unsigned int Youtube::duration() const
{
    return m_impl->duration();
}

void Youtube::setPosition(unsigned int position)
{
    m_impl->setPosition(position);
}

unsigned int Youtube::position() const
{
    return m_impl->position();
}

std::shared_ptr<Frame> Youtube::popBufferedFrame()
{
    return m_impl->popBufferedFrame();
}

QSize Youtube::frameSize() const
{
    return m_impl->frameSize();
}

bool Youtube::hasAudio() const
{
    return m_impl->hasAudio();
}

} // namespace core::media::youtube
