// The Audio facade's part for the sound sources panel's rows.

#include "core/facade/audio.h"
#include "core/facade/lookup_p.h"

#include "core/core/core.h"
#include "libcore/audio/i_core.h"
#include "libcore/audio/microphone/i_microphone.h"
#include "libcore/audio/microphone/i_mixer.h"
#include "libcore/audio/player/playlist.h"
#include "libcore/audio/sources/i_player.h"
#include "libcore/video/object_controller.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSharedPointer>

#include <algorithm>

namespace core::facade {

namespace {

using core::audio::microphone::IMicrophone;

// Null when there is no audio core, no mixer or an empty ID, so callers need only one test.
QSharedPointer<IMicrophone> rowMicrophoneOf(core::Core& root, QString const& id)
{
    core::audio::ICore* const audio = root.audioCore();
    QSharedPointer<core::audio::microphone::IMixer> const mixer = audio ? audio->microphoneMixer() : nullptr;
    return mixer && !id.isEmpty() ? mixer->microphoneInterface(id) : nullptr;
}

// The selection belongs to the object controller of the box collection, shared with the video
// side; it is null while there is no collection.
core::video::ObjectController* soundSelectionOf(core::Core& root)
{
    core::video::box::ICollection* const boxes = detail::collectionOf(root);
    return boxes ? boxes->objectController() : nullptr;
}

// Selects the source, and opens its properties with `edit`; false without a selection to change.
bool selectSound(core::Core& root, QSharedPointer<core::audio::ISourceObject> const& source, bool edit)
{
    core::video::ObjectController* const controller = soundSelectionOf(root);
    // A null source is refused rather than passed on, because selecting null is how
    // clearSoundSelection drops the selection.
    if (!controller || !source)
        return false;
    // Must come before startEdit, which takes no argument and so depends on what is selected.
    controller->selectAudioSource(source);
    if (edit)
        controller->startEdit();
    return true;
}

QSharedPointer<core::audio::player::IPlayer> audioPlayerOf(core::Core& root)
{
    core::audio::ICore* const audio = root.audioCore();
    return audio ? audio->player() : nullptr;
}

} // namespace

// Meant to be called once: a second call would connect again and each report would arrive twice.
// Without a player it connects nothing.
void Audio::followAudioPlayer()
{
    QSharedPointer<core::audio::player::IPlayer> const player = audioPlayerOf(m_root);
    if (!player)
        return;
    using core::audio::player::IPlayer;
    connect(player.data(), &IPlayer::playlistCreated, this, &Audio::audioPlaylistCreated);
    // Queued: the player is still taking its playlist apart when it tells.
    connect(player.data(), &IPlayer::playlistDeleted, this, &Audio::audioPlaylistDeleted, Qt::QueuedConnection);
}

bool Audio::setMicrophoneVolume(QString const& id, float volume)
{
    QSharedPointer<IMicrophone> const microphone = rowMicrophoneOf(m_root, id);
    if (!microphone)
        return false;
    // NaN is not a volume; the microphone keeps the rest to 0 to 1 itself.
    microphone->setVolume(volume == volume ? volume : 0.0f);
    // True tells that the microphone was found, not that the volume was taken unchanged.
    return true;
}

float Audio::microphoneLevel(QString const& id) const
{
    QSharedPointer<IMicrophone> const microphone = rowMicrophoneOf(m_root, id);
    // A capture that stopped delivering leaves its last level behind in the microphone.
    if (!microphone || !microphone->isActive())
        return 0.0f;
    // Keeps the level within the range a meter can show: an energy of 1.3 is given as 1.
    return std::clamp(microphone->energy(), 0.0f, 1.0f);
}

bool Audio::selectMicrophone(QString const& id, bool edit)
{
    // An unknown microphone arrives as null and makes selectSound answer false, leaving the
    // selection alone.
    return selectSound(m_root, rowMicrophoneOf(m_root, id), edit);
}

bool Audio::selectAudioPlayer(bool edit)
{
    core::audio::ICore* const audio = m_root.audioCore();
    return selectSound(m_root, audio ? audio->player() : nullptr, edit);
}

bool Audio::hasAudioPlaylist() const
{
    QSharedPointer<core::audio::player::IPlayer> const player = audioPlayerOf(m_root);
    // The list pointer serves as the answer: null means there is none.
    return player && player->playlist();
}

bool Audio::createAudioPlaylist()
{
    QSharedPointer<core::audio::player::IPlayer> const player = audioPlayerOf(m_root);
    // Whether a list was made is the player's answer; an existing list is not tested for here.
    return player && player->createPlaylist();
}

bool Audio::deleteAudioPlaylist()
{
    QSharedPointer<core::audio::player::IPlayer> const player = audioPlayerOf(m_root);
    // Tested first so that true means there really was a list to delete.
    if (!player || !player->playlist())
        return false;
    player->deletePlaylist();
    return true;
}

QString Audio::loadAudioPlaylist(QString const& path)
{
    QSharedPointer<core::audio::player::IPlayer> const player = audioPlayerOf(m_root);
    core::audio::player::Playlist* const playlist = player ? player->playlist() : nullptr;
    // Unlike the player facade's loadPlaylist, this one makes no list: it has to exist already.
    if (!playlist)
        return QCoreApplication::translate("AudioTab", "There is no audio playlist.");
    QFileInfo const file(path);
    // Turns away folders and missing files before the playlist is asked, so the user learns
    // whether the file or its content is the trouble.
    if (!file.isFile() || !file.isReadable())
        return QCoreApplication::translate("AudioTab", "The file cannot be read.");
    // The playlist reads the file whole before it takes anything: a file it cannot read leaves it as it was.
    if (!playlist->loadFrom(path))
        return QCoreApplication::translate("AudioTab", "The file is no audio playlist that can be read.");
    return QString();
}

void Audio::clearSoundSelection(bool stopEdit)
{
    core::video::ObjectController* const controller = soundSelectionOf(m_root);
    if (!controller)
        return;
    // Editing ends while the source is still selected; the selection is dropped after that.
    if (stopEdit)
        controller->stopEdit();
    controller->selectAudioSource(nullptr);
}

} // namespace core::facade
