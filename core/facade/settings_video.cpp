/*
 * Passes the video settings between the facade and the engine. Each call fetches the engine's
 * video group through videoOf(); without one, getters answer false and setters change nothing.
 * Resolution types, source kinds and renderer modes are checked against the engine's own tables
 * before they are handed on, because an enum value cast from a number may lie outside them. Change
 * notices for five of the options start only once connectVideo() has run.
 */
#include "core/core/core.h"
#include "core/facade/settings.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"

#include <algorithm>
#include <iterator>

namespace core::facade {

namespace {

core::settings::Video* videoOf(core::Core& root)
{
    core::settings::Settings* const store = root.settings();
    return store ? store->video() : nullptr;
}

// Searches the engine's table of kinds from end to end. The per-kind calls below use it as their
// gate, so a kind missing from that table never reaches the video group.
bool isSourceKind(core::video::source::info::Type kind)
{
    using core::video::source::info::kAllTypes;
    return std::find(std::begin(kAllTypes), std::end(kAllTypes), kind) != std::end(kAllTypes);
}

} // namespace

// Meant to run once the settings exist: without a video group it returns with nothing connected
// and doesn't try again by itself. Plain connections aren't checked for duplicates, so a second
// run would deliver each change twice. The resolutions, the native size warnings, the antialiasing
// and the renderer mode have no connection here.
void Settings::connectVideo()
{
    core::settings::Video* const video = videoOf(m_root);
    if (!video)
        return;
    connect(video, &core::settings::Video::autoPlayVideoFileWhenSwitchOnChanged, this,
            &Settings::autoPlayMovieOnSwitchChanged);
    connect(video, &core::settings::Video::autoPlayVideoFileFromBeginChanged, this,
            &Settings::autoPlayMovieFromStartChanged);
    connect(video, &core::settings::Video::autoPauseVideoFileWhenSwitchOffChanged, this,
            &Settings::autoPauseMovieOnSwitchOffChanged);
    connect(video, &core::settings::Video::autoTurnOnTitleOptionChanged, this, &Settings::autoTurnOnTitlesChanged);
    connect(video, &core::settings::Video::rotateVerticalVideoWhenDriverIsHorizontalChanged, this,
            &Settings::rotateVerticalVideoChanged);
}

// For an always-enabled type the call returns whatever the flag says, so a request to switch it on
// is dropped as well. The table is asked first, so isAlwaysEnabled() sees only types it contains.
void Settings::setResolutionEnabled(core::video::resolution::Type type, bool enabled)
{
    core::settings::Video* const video = videoOf(m_root);
    // The group throws for a number outside the table; the always-on size is never switched off.
    if (!video || !core::video::resolution::types().contains(type) || core::video::resolution::isAlwaysEnabled(type))
        return;
    video->setResolutionEnabled(type, enabled);
}

bool Settings::isNativeSizeWarningEnabled() const
{
    core::settings::Video const* const video = videoOf(m_root);
    return video && video->isNativeSizeWarningEnabled();
}

void Settings::setNativeSizeWarningEnabled(bool enabled)
{
    if (core::settings::Video* const video = videoOf(m_root))
        video->enableNativeSizeWarning(enabled);
}

bool Settings::isNativeSizeWarningEnabledForKind(core::video::source::info::Type kind) const
{
    core::settings::Video const* const video = videoOf(m_root);
    // The order of the tests matters: the kind is checked before the engine is asked about it.
    // False therefore means switched off, an unlisted kind or no video group.
    return video && isSourceKind(kind) && video->isNativeSizeWarningEnabledForType(kind);
}

void Settings::setNativeSizeWarningEnabledForKind(core::video::source::info::Type kind, bool enabled)
{
    core::settings::Video* const video = videoOf(m_root);
    if (video && isSourceKind(kind))
        video->enableNativeSizeWarningForType(kind, enabled);
}

void Settings::setLivePreviewAntialiasingEnabled(bool enabled)
{
    if (core::settings::Video* const video = videoOf(m_root))
        video->enableLivePreviewAntialiasing(enabled);
}

// True means the mode was listed and handed to the video group; it isn't read back. False leaves
// the mode that was set before, so a caller can put its control back.
bool Settings::setLiveRendererMode(core::video::LiveRendererMode mode)
{
    core::settings::Video* const video = videoOf(m_root);
    if (!video || !core::video::enumLiveRendererModes().contains(mode))
        return false;
    video->setLiveRendererMode(mode);
    return true;
}

bool Settings::isAutoPlayMovieOnSwitchEnabled() const
{
    core::settings::Video const* const video = videoOf(m_root);
    return video && video->isAutoPlayVideoFileWhenSwitchOnEnabled();
}

// Like the four setters after it, this emits nothing itself. The facade's notice comes from the
// engine's change signal, through the connection made in connectVideo().
void Settings::setAutoPlayMovieOnSwitchEnabled(bool enabled)
{
    if (core::settings::Video* const video = videoOf(m_root))
        video->enableAutoPlayVideoFileWhenSwitchOn(enabled);
}

bool Settings::isAutoPlayMovieFromStartEnabled() const
{
    core::settings::Video const* const video = videoOf(m_root);
    return video && video->isAutoPlayVideoFileFromBeginEnabled();
}

void Settings::setAutoPlayMovieFromStartEnabled(bool enabled)
{
    if (core::settings::Video* const video = videoOf(m_root))
        video->enableAutoPlayVideoFileFromBegin(enabled);
}

bool Settings::isAutoPauseMovieOnSwitchOffEnabled() const
{
    core::settings::Video const* const video = videoOf(m_root);
    return video && video->isAutoPauseVideoFileWhenSwitchOffEnabled();
}

void Settings::setAutoPauseMovieOnSwitchOffEnabled(bool enabled)
{
    if (core::settings::Video* const video = videoOf(m_root))
        video->enableAutoPauseVideoFileWhenSwitchOff(enabled);
}

bool Settings::isAutoTurnOnTitlesEnabled() const
{
    core::settings::Video const* const video = videoOf(m_root);
    return video && video->autoTurnOnTitle();
}

void Settings::setAutoTurnOnTitlesEnabled(bool enabled)
{
    if (core::settings::Video* const video = videoOf(m_root))
        video->setAutoTurnOnTitle(enabled);
}

bool Settings::isRotateVerticalVideoEnabled() const
{
    core::settings::Video const* const video = videoOf(m_root);
    return video && video->rotateVerticalVideoWhenDriverIsHorizontal();
}

void Settings::setRotateVerticalVideoEnabled(bool enabled)
{
    if (core::settings::Video* const video = videoOf(m_root))
        video->setRotateVerticalVideoWhenDriverIsHorizontal(enabled);
}

} // namespace core::facade
