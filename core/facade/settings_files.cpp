#include "core/core/core.h"
#include "core/facade/settings.h"
#include "libcore/settings/recordings.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/snapshots.h"

namespace core::facade {

namespace {

core::settings::Recordings* recordingsOf(core::Core& root)
{
    core::settings::Settings* const store = root.settings();
    return store ? store->recordings() : nullptr;
}

core::settings::Snapshots* snapshotsOf(core::Core& root)
{
    core::settings::Settings* const store = root.settings();
    return store ? store->snapshots() : nullptr;
}

// Both groups answer the same calls; each call below names what it does once for both.
template <typename Result, typename Call> Result onFilesGroup(core::Core& root, Settings::OutputFiles files, Call call)
{
    if (files == Settings::OutputFiles::Recordings) {
        if (core::settings::Recordings* const group = recordingsOf(root))
            return call(*group);
    } else if (core::settings::Snapshots* const group = snapshotsOf(root)) {
        return call(*group);
    }
    return Result();
}

} // namespace

void Settings::connectFiles()
{
    if (core::settings::Recordings* const recordings = recordingsOf(m_root)) {
        connect(recordings, &core::settings::Recordings::duplicateEnabledChanged, this,
                [this] { emit copyEnabledChanged(OutputFiles::Recordings, isCopyEnabled(OutputFiles::Recordings)); });
        connect(recordings, &core::settings::Recordings::duplicateListChanged, this,
                [this] { emit copyFoldersChanged(OutputFiles::Recordings); });
    }
    if (core::settings::Snapshots* const snapshots = snapshotsOf(m_root)) {
        connect(snapshots, &core::settings::Snapshots::duplicateEnabledChanged, this,
                [this] { emit copyEnabledChanged(OutputFiles::Snapshots, isCopyEnabled(OutputFiles::Snapshots)); });
        connect(snapshots, &core::settings::Snapshots::duplicateListChanged, this,
                [this] { emit copyFoldersChanged(OutputFiles::Snapshots); });
    }
}

QString Settings::outputFolder(OutputFiles files) const
{
    return onFilesGroup<QString>(m_root, files, [](auto& group) { return group.folder(); });
}

void Settings::setOutputFolder(OutputFiles files, QString const& folder)
{
    onFilesGroup<bool>(m_root, files, [&](auto& group) {
        group.setFolder(folder);
        return true;
    });
}

bool Settings::isCopyEnabled(OutputFiles files) const
{
    return onFilesGroup<bool>(m_root, files, [](auto& group) { return group.isDuplicateEnabled(); });
}

void Settings::setCopyEnabled(OutputFiles files, bool enabled)
{
    onFilesGroup<bool>(m_root, files, [&](auto& group) {
        group.setDuplicateEnabled(enabled);
        return true;
    });
}

QStringList Settings::copyFolders(OutputFiles files) const
{
    return onFilesGroup<QStringList>(m_root, files, [](auto& group) { return group.duplicateFolders(); });
}

void Settings::setCopyFolders(OutputFiles files, QStringList const& folders)
{
    onFilesGroup<bool>(m_root, files, [&](auto& group) {
        group.setDuplicateFolders(folders);
        return true;
    });
}

int Settings::maxCopyFolders()
{
    // The number both groups keep when they read the store.
    return 4;
}

QString Settings::fileNamePattern(OutputFiles files) const
{
    return onFilesGroup<QString>(m_root, files, [](auto& group) { return group.fileNamePattern(); });
}

void Settings::setFileNamePattern(OutputFiles files, QString const& pattern)
{
    onFilesGroup<bool>(m_root, files, [&](auto& group) {
        group.setFileNamePattern(pattern);
        return true;
    });
}

Settings::RecordingFormat Settings::recordingFormat() const
{
    core::settings::Recordings const* const recordings = recordingsOf(m_root);
    return recordings && recordings->type() == core::settings::RecordingType::Gif ? RecordingFormat::Gif
                                                                                  : RecordingFormat::Mp4;
}

void Settings::setRecordingFormat(RecordingFormat format)
{
    if (core::settings::Recordings* const recordings = recordingsOf(m_root))
        recordings->setType(format == RecordingFormat::Gif ? core::settings::RecordingType::Gif
                                                           : core::settings::RecordingType::Mp4);
}

QList<int> Settings::allowedSnapshotDelays()
{
    QList<int> delays;
    for (unsigned int const delay : core::settings::Snapshots::allowedDelayList())
        delays.append(int(delay));
    return delays;
}

bool Settings::setSnapshotDelay(int milliseconds)
{
    core::settings::Snapshots* const snapshots = snapshotsOf(m_root);
    if (!snapshots || !allowedSnapshotDelays().contains(milliseconds))
        return false;
    snapshots->setDelay(unsigned(milliseconds));
    return true;
}

} // namespace core::facade
