// The catalogue's packs: renaming, removing, moving effects between packs, and adding whole effect packs from a
// pack file (on the worker thread) or from pack content read already (on the caller's thread).

#include "libcore/video/effects/explorer.h"

#include "libcore/video/effects/explorer_p.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/files.h"
#include "libcore/misc/storage_location.h"
#include "libcore/settings/types/effect_pack_info.h"
#include "libcore/sqlite_settings/state_storage.h"
#include "libcore/video/effects/effect_pack_parser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTextStream>

#include <exception>
#include <mutex>

namespace core::video::effects {

// ---- public pack operations -------------------------------------------------------------------------------------

bool Explorer::renameEffectPack(int packId, QString const& name)
{
    if (name.isEmpty())
        return false;
    if (!d->storage->updateEffectPack(packId, name, QString(), QString(), StateStorage::Unset))
        return false;
    emit effectPackRenamed(packId, name);
    return true;
}

bool Explorer::removeEffectPack(int packId)
{
    // The state database answers success for a pack that is not there, having nothing to delete.
    if (d->storage->effectPackInfo(packId).id < 0)
        return false;
    QList<EffectHash> former;
    bool const removed = d->storage->removeEffectPack(packId, &former);
    if (!removed)
        return false;
    emit effectPackRemoved(packId);
    for (EffectHash const& hash : former)
        emit effectPackChanged(hash, -1);
    return true;
}

bool Explorer::setEffectPack(EffectHash const& hash, int packId)
{
    auto const setter = d->storage->getEffectPackSetter();
    if (!setter || !setter->setPack(hash, packId))
        return false;
    emit effectPackChanged(hash, packId);
    return true;
}

void Explorer::setEffectPack(QList<EffectHash> const& hashes, int packId)
{
    // One setter, so that the whole move is one write transaction.
    auto const setter = d->storage->getEffectPackSetter();
    if (!setter)
        return;
    for (EffectHash const& hash : hashes) {
        if (setter->setPack(hash, packId))
            emit effectPackChanged(hash, packId);
    }
}

QVector<EffectPackInfo> Explorer::effectPackInfos() const
{
    QVector<EffectPackInfo> packs;
    if (d->effectsDisabled())
        return packs;
    for (auto const query = d->storage->effectPacks(QString()); query && query->next();)
        packs.append(query->value());
    return packs;
}

EffectPackInfo Explorer::effectPackInfo(int packId) const
{
    if (d->effectsDisabled()) {
        EffectPackInfo none;
        none.id = 0;
        none.foreignId = 0;
        none.categoryType = 0;
        return none;
    }
    return d->storage->effectPackInfo(packId);
}

int Explorer::packOfCategory(CategoryType category) const
{
    return d->storage->packOfCategory(category);
}

int Explorer::addEffectPack(EffectPackData const& data)
{
    bool created = false;
    int const id = d->findOrCreatePack(data, &created);
    if (id < 0) {
        VZ_LOG(P7::Error, vz::log::Channel::Effects)
            << "The effect pack " << data.name << " could be neither found nor created";
        return -1;
    }
    EffectPackData content = data;
    content.id = id;
    d->addPackData(content, created, true);
    return id;
}

void Explorer::addEffectPackFromFileAsync(QString const& path)
{
    d->addEffectPackFromFileAsync(path, true, false);
}

// ---- the pack job -----------------------------------------------------------------------------------------------

void Explorer::Impl::addEffectPackFromFileAsync(QString const& path, bool notify, bool onlyWhenNotYetMarked)
{
    // The pool's single thread runs it after every job started before it.
    startJob([this, path, notify, onlyWhenNotYetMarked] { runPackJob(path, notify, onlyWhenNotYetMarked); });
}

void Explorer::Impl::runPackJob(QString const& path, bool notify, bool onlyWhenNotYetMarked)
{
    // A pack the user gave that cannot be read is reported like an effect file that cannot be: a log line and
    // unsupportedEffectAdding, which the user interface turns into a message. A built-in pack is only logged.
    auto const refuse = [this, path, notify](QString const& why) {
        VZ_LOG(P7::Warning, vz::log::Channel::Effects) << "Effect pack " << path << " is not supported: " << why;
        if (notify)
            emit explorer->unsupportedEffectAdding(path);
    };
    try {
        EffectPackParser parser(path);
        if (!parser.parseInfo()) {
            refuse(QStringLiteral("its description is missing or invalid"));
            return;
        }
        EffectPackInfo const& description = parser.packInfo();
        if (onlyWhenNotYetMarked) {
            if (description.foreignId >= 0
                    ? storage->foreignIdMarked(description.foreignId)
                    : storage->categoryMarked(static_cast<CategoryType>(description.categoryType)))
                return;
            if (description.categoryType == NoCategory && description.foreignId < 0)
                return;
        }
        bool created = false;
        int const id = findOrCreatePack(description, &created);
        if (id < 0) {
            VZ_LOG(P7::Error, vz::log::Channel::Effects)
                << "The effect pack " << path << " could be neither found nor created";
            return;
        }
        parser.parseData();
        EffectPackData content = parser.packData();
        content.id = id;
        addPackData(content, created, notify);
    } catch (std::exception const& error) {
        refuse(QString::fromUtf8(error.what()));
    }
}

int Explorer::Impl::findOrCreatePack(EffectPackInfo const& description, bool* created)
{
    *created = false;
    auto const category = static_cast<CategoryType>(description.categoryType);
    // Only a real category names a pack: the state database would answer the first pack without one (made for a
    // name of its own) as the pack of "no category", and the effects of an unrelated pack would land there.
    int const found = description.foreignId >= 0 ? storage->packWithForeignId(description.foreignId)
                      : category != NoCategory   ? storage->packOfCategory(category)
                                                 : -1;
    if (found >= 0)
        return found;

    if (!description.name.isEmpty() && (description.foreignId >= 0 || category == NoCategory)) {
        int const id = storage->createEffectPack(description.name, description.webPageUrl, description.downloadUrl,
                                                 description.isDownloadable,
                                                 description.foreignId >= 0 ? description.foreignId : -1);
        if (id < 0)
            return id;
        emit explorer->effectPackCreated(id);
        *created = true;
        return id;
    }
    if (category == NoCategory)
        return found;

    int const id =
        description.webPageUrl.isEmpty()
            ? storage->createEffectPackForCategory(category, description.downloadUrl, description.isDownloadable)
            : storage->createEffectPackForCategory(category, description.webPageUrl, description.downloadUrl,
                                                   description.isDownloadable);
    if (id < 0)
        return id;
    emit explorer->effectPackCreated(id);
    *created = true;
    return id;
}

void Explorer::Impl::addPackData(EffectPackData const& data, bool created, bool notify)
{
    bool allStored = true;
    for (EffectPackEntry const& entry : data.effects) {
        Info record = entry.info;
        record.effectPackId = data.id;
        if (!addPackEffect(record, entry.data, notify))
            allStored = false;
    }
    if (!created)
        updatePackAttributes(data);

    // The mark keeps a built-in pack from being added again at later starts. A pack with an effect that could not
    // be stored stays unmarked, so that the next start tries that effect again.
    if (!allStored) {
        VZ_LOG(P7::Warning, vz::log::Channel::Effects)
            << "Not every effect of the pack " << data.name << " was stored; it is tried again at the next start";
        return;
    }
    if (data.foreignId >= 0)
        storage->markForeignId(data.foreignId);
    else if (data.categoryType != NoCategory)
        storage->markCategory(static_cast<CategoryType>(data.categoryType));
}

bool Explorer::Impl::addPackEffect(Info record, QByteArray const& bytes, bool notify)
{
    QString known;
    // Another add is bringing the same effect at this moment (a description job on the worker, a pack on another
    // thread): it stores the effect, or reports why not.
    if (!claimAdd(record.hash, &known))
        return true;
    bool published = false;
    auto const release = qScopeGuard([this, &record, &published] {
        if (!published)
            releaseAdd(record.hash);
    });
    if (!known.isEmpty() && calculateHash(known) == record.hash)
        return true;

    // The file first, then its record: a failure on the way leaves neither, and nothing in the path map.
    bool placedHere = false;
    for (int attempt = 1;; ++attempt) {
        bool holdsEffect = false;
        record.path = packEffectPath(record, &holdsEffect);
        if (record.path.isEmpty()) {
            VZ_LOG(P7::Error, vz::log::Channel::Effects)
                << "No place inside the effects folder for the effect " << record.name;
            return false;
        }
        // A file under the name that holds the effect already is taken as it is.
        if (holdsEffect)
            break;
        Placed const outcome = placeEffectBytes(bytes, record.path);
        if (outcome == Placed::Done) {
            placedHere = true;
            break;
        }
        // Someone else placed a file under the name meanwhile: the next free one.
        if (outcome == Placed::Failed || attempt >= placeAttempts) {
            VZ_LOG(P7::Error, vz::log::Channel::Effects)
                << "The effect file " << record.path << " could not be written";
            return false;
        }
    }

    if (!storage->addEffect(record) && !storage->setEffectPath(record.hash, record.path)) {
        VZ_LOG(P7::Error, vz::log::Channel::Effects) << "The effect " << record.path << " could not be stored";
        if (placedHere)
            QFile::remove(record.path);
        return false;
    }
    published = true;
    if (!publishAdd(record.hash, record.path, placedHere))
        return true;

    emit explorer->effectAdded(record.hash);
    if (notify)
        emit explorer->effectNotify(record.hash);
    return true;
}

QString Explorer::Impl::packEffectPath(Info const& record, bool* holdsEffect) const
{
    *holdsEffect = false;
    QString const folder = QDir::fromNativeSeparators(misc::videoEffectFolder());
    QString subfolder = plainFileNameComponent(record.subcategory);
    if (subfolder.isEmpty() && record.category != NoCategory)
        subfolder = plainFileNameComponent(categoryName(record.category));
    QString const targetFolder = QDir(subfolder.isEmpty() ? folder : folder + subfolder).absolutePath();

    QString base = plainFileNameComponent(misc::removeReservedFileCharacters(record.name));
    if (base.isEmpty())
        base = QStringLiteral("effect");

    QString candidate = targetFolder + QLatin1Char('/') + base + QStringLiteral(".vzv");
    for (qint64 n = 1; QFileInfo::exists(candidate); ++n) {
        if (calculateHash(candidate) == record.hash) {
            *holdsEffect = true;
            break;
        }
        candidate =
            targetFolder + QLatin1Char('/') + base + QLatin1Char('_') + QString::number(n) + QStringLiteral(".vzv");
    }
    // The last word: whatever the names were, nothing is placed outside the folder.
    QString const root = QDir::cleanPath(QDir(folder).absolutePath()) + QLatin1Char('/');
    return QDir::cleanPath(candidate).startsWith(root) ? candidate : QString();
}

void Explorer::Impl::updatePackAttributes(EffectPackInfo const& content)
{
    EffectPackInfo const stored = storage->effectPackInfo(content.id);
    bool const flagDiffers = stored.isDownloadable != content.isDownloadable;
    bool const pageDiffers = stored.webPageUrl != content.webPageUrl;
    if (!flagDiffers && stored.downloadUrl == content.downloadUrl && !pageDiffers)
        return;
    storage->updateEffectPack(content.id, QString(), content.webPageUrl, content.downloadUrl,
                              content.isDownloadable ? StateStorage::True : StateStorage::False);
    if (flagDiffers)
        emit explorer->effectPackDownloadableChanged(content.id, content.isDownloadable);
    if (!content.webPageUrl.isEmpty() && pageDiffers)
        emit explorer->effectPackWebPageUrlChanged(content.id, content.webPageUrl);
}

} // namespace core::video::effects
