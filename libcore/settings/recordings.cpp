#include "libcore/settings/recordings.h"

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/misc/helpers/string_conversions.h"
#include "libcore/settings/detail/value_change.h"
#include "libcore/settings/encoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace core::settings {

namespace {

QString const kRecordingsNode = QStringLiteral("recordings");
QString const kRecordingsFolder = QStringLiteral("folder");
QString const kRecordingsDuplicateFolders = QStringLiteral("duplicate_folders");
QString const kRecordingsDuplicateEnabled = QStringLiteral("duplicate_enabled");
QString const kRecordingsFileNamePattern = QStringLiteral("file_name_pattern");
QString const kType = QStringLiteral("type");

// Older stores may hold more copy folders than the page offers; the first ones are kept.
constexpr int kMaxStoredRecordingsDuplicateFolders = 4;
constexpr int kLowestType = 0;
constexpr int kHighestType = 4;

QStringList existingRecordingsFolders(QList<QString> const& folders)
{
    QStringList kept;
    for (QString const& folder : folders) {
        // QDir takes an empty path for the working folder; an empty entry names no folder at all.
        QDir const dir(folder);
        if (!folder.isEmpty() && dir.exists())
            kept.append(QDir::toNativeSeparators(dir.absolutePath()));
    }
    return kept;
}

} // namespace

struct Recordings::Impl : public QObject, private core::AppSettingsObject
{
    explicit Impl(Recordings* owner)
        : q(owner), encoder(&Recordings::defaultVideoBitrate, &Recordings::defaultMaxVideoBitrate,
                            &Recordings::minValueVideoBitrate, &Recordings::maxValueVideoBitrate)
    {
        qRegisterMetaType<core::settings::RecordingType>("core::settings::RecordingType");
        initFromRoot(kRecordingsNode);
    }

    void loadFromSettings() override
    {
        folder = QDir::toNativeSeparators(getValue(kRecordingsFolder, Recordings::defaultFolder()).toString());

        QStringList stored = getValue(kRecordingsDuplicateFolders, QStringList()).toStringList();
        while (stored.size() > kMaxStoredRecordingsDuplicateFolders)
            stored.removeLast();
        duplicateFolders = existingRecordingsFolders(stored);
        emit q->duplicateListChanged();

        fileNamePattern = getValue(kRecordingsFileNamePattern, Recordings::defaultFileNamePattern()).toString();

        int const storedType = getValue(kType, static_cast<int>(RecordingType::Mp4)).toInt();
        type = storedType >= kLowestType && storedType <= kHighestType ? static_cast<RecordingType>(storedType)
                                                                       : RecordingType::Mp4;

        duplicateEnabled = getValue(kRecordingsDuplicateEnabled, false).toBool();

        encoder.load(ID());
    }

    // Every value is written by its setter when it changes; there is nothing to save as a whole.
    bool saveToSettings(bool) override { return false; }

    // The group's object in the settings store, for the setters' writes.
    core::AppSettingsObject& storeObject() { return *this; }

    Recordings* q;
    Encoder encoder;
    QString folder;
    QStringList duplicateFolders;
    QString fileNamePattern;
    RecordingType type = RecordingType::Mp4;
    bool duplicateEnabled = false;
};

Recordings::Recordings() : d(std::make_unique<Impl>(this)) {}

Recordings::~Recordings() = default;

unsigned int Recordings::defaultVideoBitrate()
{
    return 3000;
}

unsigned int Recordings::defaultMaxVideoBitrate()
{
    return 20000;
}

unsigned int Recordings::minValueVideoBitrate()
{
    return 100;
}

unsigned int Recordings::maxValueVideoBitrate()
{
    return 70000;
}

QString Recordings::defaultFolder()
{
    return QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) +
                                    QDir::separator() +
                                    core::misc::helpers::wtoq(core::feature::manager()->appNameSystem()));
}

QString Recordings::defaultFileNamePattern()
{
    return QCoreApplication::translate("Mix", "My Recording");
}

QString Recordings::folder() const
{
    return d->folder;
}

void Recordings::setFolder(QString const& folder)
{
    QDir const dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return;
    QString const absolute = QDir::toNativeSeparators(dir.absolutePath());
    if (detail::changeStoredValue(d->storeObject(), kRecordingsFolder, d->folder, absolute))
        emit folderChanged(absolute);
}

QStringList Recordings::duplicateFolders() const
{
    return d->duplicateEnabled ? d->duplicateFolders : QStringList();
}

void Recordings::setDuplicateFolders(QList<QString> const& folders)
{
    // Signalled even when the list stays the same: the page refreshes its rows from it.
    QStringList const kept = existingRecordingsFolders(folders);
    if (!detail::writeStoredValue(d->storeObject(), kRecordingsDuplicateFolders, kept))
        return;
    d->duplicateFolders = kept;
    emit duplicateListChanged();
}

bool Recordings::isDuplicateEnabled() const
{
    return d->duplicateEnabled;
}

void Recordings::setDuplicateEnabled(bool enabled)
{
    if (detail::changeStoredValue(d->storeObject(), kRecordingsDuplicateEnabled, d->duplicateEnabled, enabled))
        emit duplicateEnabledChanged();
}

QString Recordings::fileNamePattern() const
{
    return d->fileNamePattern;
}

void Recordings::setFileNamePattern(QString const& pattern)
{
    if (detail::changeStoredValue(d->storeObject(), kRecordingsFileNamePattern, d->fileNamePattern, pattern))
        emit fileNamePatternChanged(pattern);
}

RecordingType Recordings::type() const
{
    return d->type;
}

void Recordings::setType(RecordingType type)
{
    if (detail::changeStoredValue(d->storeObject(), kType, d->type, type, static_cast<int>(type)))
        emit typeChanged(type);
}

Encoder* Recordings::getEncoderSettings() const
{
    return &d->encoder;
}

} // namespace core::settings

#include "moc_recordings.cpp"
