// Carries the effect catalogue, the favourites and the boxes' effect stacks of older versions from the "vz/"
// settings into the state database, group effect files and the keys the effects engine reads now.

#include "libcore/data/legacy_import/imports.h"

#include "libcore/data/legacy_import/legacy_settings.h"
#include "libcore/misc/files.h"
#include "libcore/misc/storage_location.h"
#include "libcore/settings/types/effect_hash.h"
#include "libcore/settings/types/effect_info.h"
#include "libcore/sqlite_settings/state_storage.h"
#include "libcore/video/effects/group_effect_file.h"
#include "libcore/video/effects/info_loader.h"

#include <QDataStream>
#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <exception>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace core::data_storing::import {

namespace {

using core::StateStorage;
using core::video::effects::CategoryType;
using core::video::effects::EffectHash;
using core::video::effects::GroupEffectFile;
using OldEffectInfo = StateStorage::OldEffectInfo;

QString const importedFlagKey = QStringLiteral("effects_imported");
QString const categoriesPrefix = QStringLiteral("vz/video/effects/categories/");
QString const oldFavouritesKey = QStringLiteral("vz/effects/favorites");
QString const newFavouritesKey = QStringLiteral("vz/effects/favourites");
int const effectStackBoxCount = 200;

// One element of a box's old effect stack, as older versions wrote it.
struct OldStackElement
{
    int id = -1;
    bool enabled = false;
    QByteArray data;
};

// The working tables of one run; they live as long as the run.
class EffectsImport
{
public:
    explicit EffectsImport(StateStorage* storage) : m_storage(storage) {}

    // False when there was nothing to import (the flag then stays unset, so the next start looks again).
    bool run();

private:
    void readOldRecords(QSettings& settings);
    bool readOldRecord(QSettings& settings, CategoryType category, OldEffectInfo& record) const;
    int importRecords();
    core::video::effects::Info describe(OldEffectInfo const& record);
    QString writeGroupFile(OldEffectInfo const& record, QImage const& thumbnail);
    bool store(int oldId, core::video::effects::Info const& info, core::IEffectAdder* adder);
    void importFavourites(QSettings& settings);
    void importEffectStacks(QSettings& settings);
    QByteArray groupConfiguration(OldEffectInfo const& group, QByteArray const& data);

    EffectHash hashOfPath(QString const& path);
    int packOfCategory(CategoryType category);
    EffectHash hashOfOldId(int id) const { return m_hashByOldId.value(id); }

    StateStorage* m_storage;
    std::vector<OldEffectInfo> m_oldRecords;
    QHash<QString, EffectHash> m_hashByPath;
    std::map<int, int> m_packByCategory;
    QHash<int, EffectHash> m_hashByOldId;
    // The values of m_hashByOldId, to find a record whose file another record of this run brought in already.
    QSet<EffectHash> m_importedHashes;
    QHash<int, OldEffectInfo> m_groupRecords;
};

bool EffectsImport::run()
{
    QSettings settings;
    readOldRecords(settings);
    if (m_oldRecords.empty()) {
        qDebug() << "Has no old effects to import. End importing";
        return false;
    }

    qDebug() << "Has got old effect info";
    // One transaction for the whole batch: the rows and the done-flag are committed together, when the adder
    // goes at the end of this function.
    std::shared_ptr<core::IEffectAdder> const adder = m_storage->getEffectAdder();

    int imported = 0;
    for (OldEffectInfo const& record : m_oldRecords) {
        try {
            if (store(record.id, describe(record), adder.get()))
                ++imported;
        } catch (std::exception const& error) {
            qDebug() << "Old effect" << record.id << "not imported:" << error.what();
        }
    }
    qDebug() << "Has imported to storage " << imported << " / " << static_cast<int>(m_oldRecords.size());

    importFavourites(settings);
    importEffectStacks(settings);
    settings.sync();

    qDebug() << "Effect stacks have been imported";
    m_storage->setMetaSetting(importedFlagKey, true);
    qDebug() << "Importing of effect data from old architecture finished";
    return true;
}

void EffectsImport::readOldRecords(QSettings& settings)
{
    for (CategoryType const category : core::video::effects::allCategories()) {
        int const size = settings.beginReadArray(categoriesPrefix + core::video::effects::categoryName(category));
        for (int index = 0; index < size; ++index) {
            settings.setArrayIndex(index);
            try {
                OldEffectInfo record;
                if (readOldRecord(settings, category, record))
                    m_oldRecords.push_back(record);
            } catch (...) {
                // One unreadable record must not cost the others.
            }
        }
        settings.endArray();
    }
}

bool EffectsImport::readOldRecord(QSettings& settings, CategoryType category, OldEffectInfo& record) const
{
    // Older versions kept a record either as one typed value or, later, as separate plain values. The typed
    // value is taken only when it reads back as a record; anything else is looked for value by value.
    QVariant const info = settings.value(QStringLiteral("info"));
    if (qstrcmp(info.typeName(), "core::StateStorage::OldEffectInfo") != 0) {
        record.id = settings.value(QStringLiteral("info_id")).toInt();
        record.isGroup = settings.value(QStringLiteral("info_isGroup")).toBool();
        record.path = settings.value(QStringLiteral("info_path")).toString();
        record.name = settings.value(QStringLiteral("info_name")).toString();
        record.authors = settings.value(QStringLiteral("info_authors")).toString();
        record.thumbnail = settings.value(QStringLiteral("info_thumbnail")).toByteArray();
        record.initData = settings.value(QStringLiteral("info_initData")).toByteArray();
        record.category = settings.value(QStringLiteral("info_category")).toInt();
    } else {
        record = info.value<OldEffectInfo>();
    }

    // Every record worth importing names its file (or, for a group, its members' files). A record without a
    // path is what a stream that failed at its start leaves, or an element that holds no record at all.
    if (record.path.isEmpty())
        return false;

    // The array a record lies in decides its category, not what the record says.
    record.category = category;
    if (record.category == core::video::effects::Objects) {
        if (record.subcategory.isEmpty()) {
            try {
                record.subcategory = core::video::effects::generateInfoFromFile(record.path).subcategory;
            } catch (std::runtime_error const& error) {
                qWarning("Effect import: %s", error.what());
            }
        }
        if (record.subcategory == QLatin1String("Speech Bubbles"))
            record.category = core::video::effects::SpeechBubbles;
    }
    return true;
}

core::video::effects::Info EffectsImport::describe(OldEffectInfo const& record)
{
    core::video::effects::Info info;
    QImage const thumbnail = QImage::fromData(record.thumbnail, "PNG");
    auto const category = static_cast<CategoryType>(record.category);

    if (record.isGroup) {
        QString const path = writeGroupFile(record, thumbnail);
        info.hash = hashOfPath(path);
        info.path = path;
        m_groupRecords.insert(record.id, record);
    } else {
        info.hash = hashOfPath(record.path);
        info.path = QDir::fromNativeSeparators(record.path);
    }
    info.name = record.name;
    info.authors = record.authors;
    info.category = category;
    info.subcategory = record.subcategory;
    info.defaultThumbnail = thumbnail;
    info.effectPackId = packOfCategory(category);
    return info;
}

// The new group file's path with "/" separators; empty when it could not be written.
QString EffectsImport::writeGroupFile(OldEffectInfo const& record, QImage const& thumbnail)
{
    QString const folder = core::misc::groupEffectFolder();
    core::misc::createFolder(folder);

    QString baseName = core::misc::removeReservedFileCharacters(record.name);
    // A name of reserved characters only would otherwise give the hidden file ".vzv".
    if (baseName.isEmpty())
        baseName = QStringLiteral("group_effect");
    QString filePath = core::misc::generateUniquePath(folder, baseName, QStringLiteral(".vzv"));
    if (filePath.isEmpty())
        filePath = QStringLiteral("group_effect");

    QVector<GroupEffectFile::InitItem> members;
    QStringList const memberPaths = record.path.split(QLatin1Char(';'));
    QDataStream configurations(record.initData);
    for (QString const& memberPath : memberPaths) {
        QByteArray configuration;
        configurations >> configuration;
        EffectHash const hash = hashOfPath(memberPath);
        if (!hash.isZero())
            members.append({hash, configuration});
    }

    GroupEffectFile::CreationInfo const creation{record.name, record.authors, QDate::currentDate()};
    bool written = false;
    try {
        written = GroupEffectFile::createEffectFileForImport(members, creation, filePath, thumbnail);
    } catch (std::exception const& error) {
        qDebug() << "Group effect file" << filePath << "not written:" << error.what();
    }
    if (!written) {
        // The name was free before: whatever lies there now is what the failed write left.
        QFile::remove(filePath);
        return QString();
    }
    return QDir::fromNativeSeparators(filePath);
}

bool EffectsImport::store(int oldId, core::video::effects::Info const& info, core::IEffectAdder* adder)
{
    if (info.hash.isZero())
        return false;
    if (m_importedHashes.contains(info.hash)) {
        // The same file under another old id: one row serves both.
        m_hashByOldId.insert(oldId, info.hash);
        return true;
    }
    if (!adder || !adder->add(info))
        return false;
    m_hashByOldId.insert(oldId, info.hash);
    m_importedHashes.insert(info.hash);
    return true;
}

void EffectsImport::importFavourites(QSettings& settings)
{
    qDebug() << "Start importing of favourite states";
    if (!settings.contains(newFavouritesKey + QStringLiteral("/size"))) {
        QVector<EffectHash> converted;
        QVector<int> unconverted;
        int const size = settings.beginReadArray(oldFavouritesKey + QLatin1Char('/'));
        for (int index = 0; index < size; ++index) {
            settings.setArrayIndex(index);
            int const id = settings.value(QStringLiteral("id"), 0).toInt();
            EffectHash const hash = hashOfOldId(id);
            if (hash.isZero())
                unconverted.append(id);
            else
                converted.append(hash);
        }
        settings.endArray();

        settings.beginWriteArray(newFavouritesKey + QLatin1Char('/'));
        for (int index = 0; index < converted.size(); ++index) {
            settings.setArrayIndex(index);
            settings.setValue(QStringLiteral("hash"), QVariant::fromValue(converted.at(index)));
        }
        settings.endArray();

        // A favourite whose effect file could not be read now (a disk not mounted, say) stays where it was
        // instead of being lost; the old key goes only when nothing is left in it.
        settings.remove(oldFavouritesKey);
        if (!unconverted.isEmpty()) {
            settings.beginWriteArray(oldFavouritesKey + QLatin1Char('/'));
            for (int index = 0; index < unconverted.size(); ++index) {
                settings.setArrayIndex(index);
                settings.setValue(QStringLiteral("id"), unconverted.at(index));
            }
            settings.endArray();
        }
    }
    qDebug() << "Importing of favourite states has been finished";
}

void EffectsImport::importEffectStacks(QSettings& settings)
{
    qDebug() << "Start importing effect stacks";
    for (int number = 0; number < effectStackBoxCount; ++number) {
        QString const box = boxKey(number);
        QString const stackKey = box + QStringLiteral("/effect_stack");
        if (!settings.contains(box) || settings.contains(stackKey + QStringLiteral("/effect_insts/size")))
            continue;

        struct Converted
        {
            EffectHash hash;
            bool enabled;
            QByteArray config;
        };
        QVector<Converted> converted;
        QVector<OldStackElement> unconverted;

        int const size = settings.beginReadArray(stackKey);
        for (int index = 0; index < size; ++index) {
            settings.setArrayIndex(index);
            OldStackElement element;
            element.id = settings.value(QStringLiteral("id"), -1).toInt();
            element.enabled = settings.value(QStringLiteral("isEnabled"), false).toBool();
            element.data = settings.value(QStringLiteral("data")).toByteArray();

            EffectHash const hash = hashOfOldId(element.id);
            if (hash.isZero()) {
                unconverted.append(element);
                continue;
            }
            QByteArray config = element.data;
            auto const group = m_groupRecords.constFind(element.id);
            if (group != m_groupRecords.constEnd()) {
                try {
                    config = groupConfiguration(*group, element.data);
                } catch (std::exception const&) {
                    unconverted.append(element);
                    continue;
                }
            }
            converted.append({hash, element.enabled, config});
        }
        settings.endArray();

        settings.remove(stackKey);
        // Elements whose effect could not be brought in stay in the old array, in their order, so that they are
        // not lost with it.
        if (!unconverted.isEmpty()) {
            settings.beginWriteArray(stackKey);
            for (int index = 0; index < unconverted.size(); ++index) {
                settings.setArrayIndex(index);
                settings.setValue(QStringLiteral("id"), unconverted.at(index).id);
                settings.setValue(QStringLiteral("isEnabled"), unconverted.at(index).enabled);
                settings.setValue(QStringLiteral("data"), unconverted.at(index).data);
            }
            settings.endArray();
        }
        settings.beginWriteArray(stackKey + QStringLiteral("/effect_insts"));
        for (int index = 0; index < converted.size(); ++index) {
            settings.setArrayIndex(index);
            settings.setValue(QStringLiteral("effect_hash"), QVariant::fromValue(converted.at(index).hash));
            settings.setValue(QStringLiteral("enabled"), converted.at(index).enabled);
            settings.setValue(QStringLiteral("effect_config"), converted.at(index).config);
        }
        settings.endArray();
    }
}

// A group's configuration in a stack held one entry per member of the old group; the new group file only has
// the members whose files could be read, numbered without gaps.
QByteArray EffectsImport::groupConfiguration(OldEffectInfo const& group, QByteArray const& data)
{
    QStringList const memberPaths = group.path.split(QLatin1Char(';'));
    QDataStream stream(data);
    std::shared_ptr<GroupEffectFile::IConfigSerializer> const serializer = GroupEffectFile::getConfigSerializer();
    int counter = 0;
    for (QString const& memberPath : memberPaths) {
        QByteArray configuration;
        stream >> configuration;
        if (!hashOfPath(memberPath).isZero())
            serializer->addConfiguration(counter++, configuration);
    }
    return serializer->serialized();
}

EffectHash EffectsImport::hashOfPath(QString const& path)
{
    auto const known = m_hashByPath.constFind(path);
    if (known != m_hashByPath.constEnd())
        return *known;
    if (path.isEmpty())
        return EffectHash();
    EffectHash const hash = core::video::effects::calculateHash(path);
    if (!hash.isZero())
        m_hashByPath.insert(path, hash);
    return hash;
}

int EffectsImport::packOfCategory(CategoryType category)
{
    auto const known = m_packByCategory.find(category);
    if (known != m_packByCategory.end())
        return known->second;
    int pack = m_storage->packOfCategory(category);
    if (pack < 0)
        pack = m_storage->createEffectPackForCategory(category, QString(), false);
    m_packByCategory.emplace(category, pack);
    return pack;
}

} // namespace

void importEffectsIfNeeded()
{
    // Before any QSettings of this run reads the "vz/" keys (see registerLegacySettingsTypes).
    registerLegacySettingsTypes();

    StateStorage* const storage = StateStorage::instance();
    // The database keeps the value's type, so only a bool true counts here.
    QVariant const flag = storage->getMetaSetting(importedFlagKey);
    if (flag.userType() == QMetaType::Bool && flag.toBool())
        return;

    qDebug() << "Start importing old effects";
    EffectsImport(storage).run();
}

} // namespace core::data_storing::import
