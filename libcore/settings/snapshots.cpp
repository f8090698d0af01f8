/*
 * Holds the snapshot options in memory and keeps them in step with the "snapshots" node of the
 * settings store. Impl loads the values and corrects those that don't fit; the getters then answer
 * from its fields without reading the store. Setters write one value at a time through the detail
 * helpers and signal only when the helper reports true. Folders given to the setters must exist on
 * disk, whereas the main folder read from the store may be missing.
 */
#include "libcore/settings/snapshots.h"

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/misc/helpers/string_conversions.h"
#include "libcore/settings/detail/value_change.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <stdexcept>

namespace core::settings {

namespace {

// The names under which users' values are stored; renaming one leaves the values saved under the
// old name unread.
QString const kSnapshotsNode = QStringLiteral("snapshots");
QString const kSnapshotsFolder = QStringLiteral("folder");
QString const kSnapshotsDuplicateFolders = QStringLiteral("duplicate_folders");
QString const kSnapshotsFileNamePattern = QStringLiteral("file_name_pattern");
QString const kDelay = QStringLiteral("delay_v2");
QString const kShutterSound = QStringLiteral("shutter_around");
QString const kSnapshotsDuplicateEnabled = QStringLiteral("duplicate_enabled");

constexpr int kMaxStoredSnapshotsDuplicateFolders = 4;

// QDir takes an empty path for the current folder, so existence is asked of the name as given.
bool isExistingFolder(QString const& path)
{
    return QFileInfo(path).isDir();
}

// Relative paths are resolved against the current folder, so the result no longer depends on it.
QString absoluteFolder(QString const& path)
{
    return QDir::toNativeSeparators(QDir(path).absolutePath());
}

// Missing folders are dropped silently; order and repeated entries are kept.
QStringList existingSnapshotsFolders(QStringList const& folders)
{
    QStringList result;
    for (QString const& folder : folders) {
        if (isExistingFolder(folder))
            result.append(absoluteFolder(folder));
    }
    return result;
}

} // namespace

// The store base is private, so the methods of Snapshots reach it through storeObject().
struct Snapshots::Impl : public QObject, private core::AppSettingsObject
{
    // The field defaults below are set before this body runs, so they can't overwrite what is
    // loaded here.
    explicit Impl(Snapshots* owner) : q(owner) { initFromRoot(kSnapshotsNode); }

    void loadFromSettings() override
    {
        // The stored folder is taken even when it is gone; the snapshotter creates it.
        folder = QDir::toNativeSeparators(getValue(kSnapshotsFolder, defaultFolder()).toString());

        QStringList stored = getValue(kSnapshotsDuplicateFolders, QStringList()).toStringList();
        // The list is cut before the disk is checked, so a missing folder still uses up a place:
        // of six stored folders with the second one gone, the first, third and fourth remain.
        while (stored.size() > kMaxStoredSnapshotsDuplicateFolders)
            stored.removeLast();
        // Affects the cached list only; the stored one keeps folders that are missing now, such as
        // those on an unplugged drive.
        duplicateFolders = existingSnapshotsFolders(stored);
        emit q->duplicateListChanged();

        fileNamePattern = getValue(kSnapshotsFileNamePattern, Snapshots::defaultFileNamePattern()).toString();
        delay = getValue(kDelay, 0u).toUInt();
        // A stored value outside the list, say 1000, falls back to 0 here, whereas setDelay()
        // throws for it.
        if (!allowedDelayList().contains(delay))
            delay = 0;
        shutterSound = getValue(kShutterSound, true).toBool();
        duplicateEnabled = getValue(kSnapshotsDuplicateEnabled, false).toBool();
    }

    // Writes nothing: the setters store their own value as it changes.
    bool saveToSettings(bool) override { return false; }

    // The group's object in the settings store, for the setters' writes.
    core::AppSettingsObject& storeObject() { return *this; }

    Snapshots* const q;

    QString folder;
    QStringList duplicateFolders;
    QString fileNamePattern;
    unsigned int delay = 0;
    bool shutterSound = true;
    bool duplicateEnabled = false;
};

Snapshots::Snapshots() : d(std::make_unique<Impl>(this)) {}

Snapshots::~Snapshots() = default;

QString Snapshots::defaultFolder()
{
    return QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) +
                                    QDir::separator() +
                                    core::misc::helpers::wtoq(core::feature::manager()->appNameSystem()));
}

QString Snapshots::defaultFileNamePattern()
{
    // Translated at the time of the call, so the text follows the translation installed then.
    return QCoreApplication::translate("Mix", "My Snapshot");
}

QList<unsigned int> Snapshots::allowedDelayList()
{
    // Must keep 0, the value that loading falls back to.
    return {0, 3000, 5000};
}

QString Snapshots::folder() const
{
    return d->folder;
}

void Snapshots::setFolder(QString const& path)
{
    // A path that isn't an existing folder, the empty one included, is ignored without an error or
    // a signal.
    if (!isExistingFolder(path))
        return;
    QString const absolute = absoluteFolder(path);
    if (detail::changeStoredValue(d->storeObject(), kSnapshotsFolder, d->folder, absolute))
        emit folderChanged(absolute);
}

QStringList Snapshots::duplicateFolders() const
{
    // While duplicates are off the list reads as empty, but it is kept and comes back when they
    // are turned on.
    return d->duplicateEnabled ? d->duplicateFolders : QStringList();
}

void Snapshots::setDuplicateFolders(QStringList const& folders)
{
    // No comparison with the cache: the folders are checked against the disk on every call.
    QStringList const existing = existingSnapshotsFolders(folders);
    // When the write fails, the cached list stays as it was and nothing is signalled.
    if (!detail::writeStoredValue(d->storeObject(), kSnapshotsDuplicateFolders, existing))
        return;
    d->duplicateFolders = existing;
    emit duplicateListChanged();
}

bool Snapshots::isDuplicateEnabled() const
{
    return d->duplicateEnabled;
}

void Snapshots::setDuplicateEnabled(bool enabled)
{
    // This also changes what duplicateFolders() returns, yet duplicateListChanged is not emitted
    // here; code that follows the effective list has to listen to both signals.
    if (detail::changeStoredValue(d->storeObject(), kSnapshotsDuplicateEnabled, d->duplicateEnabled, enabled))
        emit duplicateEnabledChanged();
}

QString Snapshots::fileNamePattern() const
{
    return d->fileNamePattern;
}

void Snapshots::setFileNamePattern(QString const& pattern)
{
    if (detail::changeStoredValue(d->storeObject(), kSnapshotsFileNamePattern, d->fileNamePattern, pattern))
        emit fileNamePatternChanged(pattern);
}

unsigned int Snapshots::delay() const
{
    return d->delay;
}

void Snapshots::setDelay(unsigned int delay)
{
    // Checked before anything is written, so a refused value leaves both the store and the cache
    // untouched.
    if (!allowedDelayList().contains(delay))
        throw std::invalid_argument("Invalid delay value.");
    if (detail::changeStoredValue(d->storeObject(), kDelay, d->delay, delay))
        emit delayChanged(delay);
}

bool Snapshots::isShutterSoundEnabled() const
{
    return d->shutterSound;
}

} // namespace core::settings

#include "moc_snapshots.cpp"
