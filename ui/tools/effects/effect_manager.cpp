/*
 * Ties the effects panel to the core: one Impl builds the item, instance and pack models and the
 * thumbnails over the same facades, and the editing methods pass their requests on to those
 * facades. Around that it runs the flows that need dialogs, such as confirming a deletion,
 * fetching the face module or naming a preset. It also gathers the items' new-item marks per pack,
 * driven by the item model's signals, and stores two confirmation flags in the settings tree.
 * Without facades the edits do nothing, and stack edits also need a stack object ID other than 0.
 */
#include "ui/tools/effects/effect_manager.h"

#include "core/facade/effects.h"
#include "core/facade/facades.h"
#include "libcore/misc/urls.h"
#include "libcore/settings/types/effect_info.h"
#include "ui/application.h"
#include "ui/dialogs/effects/effect_store_dialog.h"
#include "ui/dialogs/face_modifications/download_dialogs.h"
#include "ui/dialogs/message_dialogs.h"
#include "ui/dialogs/move_effects/move_effects_dialog.h"
#include "ui/dialogs/name_dialog.h"
#include "ui/dialogs/standard_dialog.h"
#include "ui/platform/notifications/notification_manager.h"
#include "ui/settings/effects_settings.h"
#include "ui/tools/effects/effect_instance_model.h"
#include "ui/tools/effects/effect_item_model.h"
#include "ui/tools/effects/effect_manager_p.h"
#include "ui/tools/effects/effect_pack_model.h"
#include "ui/tools/effects/thumbnail_dispenser.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUrl>

#include <map>
#include <set>
#include <utility>

namespace ui::tools::effects {

namespace {

namespace settings_fields {
// Spelled so in the stored settings of every earlier version.
QString const comfirmDeletion = QStringLiteral("comfirm_deletion_of_effect");
QString const comfirmPackDeletion = QStringLiteral("comfirm_deletion_of_effect_pack");
} // namespace settings_fields

// The field under which the parent settings object keeps this manager's ID; bindSettings() reads
// and writes it.
QString const settingsChildField = QStringLiteral("effect_manager");

// Without facades the reader is a function that returns a null image, so the dispenser has
// something to call in either case.
ThumbnailDispenser::Reader readerOf(core::facade::Facades* facades)
{
    if (!facades)
        return [](core::video::effects::EffectHash const&) { return QImage(); };
    return facades->effectCatalog().thumbnailReader();
}

} // namespace

// Turns the first bracketed part of the text into a link and escapes everything around it. For
// "Use [VB] now", open is 4 and close is 7, so the words are the 2 characters from index 5, "Use "
// stays in front and " now" behind. The brackets themselves are dropped. A text without a complete
// pair comes back unchanged and without a link.
QString backgroundsWarningText(QString const& text, QString const& address)
{
    int const open = text.indexOf(QLatin1Char('['));
    if (open < 0)
        return text;
    int const close = text.indexOf(QLatin1Char(']'), open + 1);
    if (close < 0)
        return text;
    // Both values go into one arg() call, which fills the places in a single pass: a "%2" inside
    // the address is left alone, whereas chained arg() calls would replace it with the words.
    QString const words = text.mid(open + 1, close - open - 1);
    // The address is the program's own setting, but it lands in markup: escaped like the words.
    QString const link = QStringLiteral("<a href=\"%1\" style=\"color: #17C0FF; text-decoration: none;\">%2</a>")
                             .arg(address.toHtmlEscaped(), words.toHtmlEscaped());
    return text.left(open).toHtmlEscaped() + link + text.mid(close + 1).toHtmlEscaped();
}

// The state behind the manager and the flows that take several steps. It is a QObject so that it
// can be the context of the manager's connections, which end with it.
class EffectManager::Impl : public QObject
{
public:
    // Without facades the stack ID is forced to 0, so a manager built with null and 7 reports 0
    // and has no stack. The order of the fields matters here: instances takes the address of
    // items, and effectsSettings copies ownSettings, so both sources are declared first.
    Impl(EffectManager* owner, core::facade::Facades* facades, int stackObjectId)
        : owner(owner), facades(facades), stackObjectId(facades ? stackObjectId : 0), items(facades),
          instances(facades, &items), packs(facades), thumbnails(readerOf(facades)),
          ownSettings(std::make_shared<ui::settings::effects::Settings>()), effectsSettings(ownSettings)
    {}

    core::facade::EffectCatalog* catalog() const { return facades ? &facades->effectCatalog() : nullptr; }
    // True implies that catalog() is not null, which is why the stack methods use it without a
    // check of their own.
    bool hasStack() const { return catalog() && stackObjectId != 0; }

    // New-item marks of packs.
    pack::InfoPtr packOf(int packId) const
    {
        // A pack the model does not know, including the -1 passed for an item without an effect,
        // falls back to "All Effects", so the mark still shows somewhere.
        pack::InfoPtr info = packs.infoFromPackID(packId);
        return info ? info : packs.embeddedPackInfo(core::facade::EmbeddedEffectPack::AllEffects);
    }
    pack::InfoPtr packOf(ItemPtr const& item) const
    {
        auto const effect = item ? item->effectInfo() : nullptr;
        return packOf(effect ? effect->packID() : -1);
    }
    // The pack is told just when its set goes from empty to one item. With two new effects, the
    // first turns the pack's mark on and the second merely joins the set; a repeated report of an
    // item already there changes nothing.
    void addMark(pack::InfoPtr const& info, ItemPtr const& item)
    {
        if (!info || !item)
            return;
        auto& set = marks[info];
        bool const wasEmpty = set.empty();
        if (!set.insert(item).second)
            return;
        if (wasEmpty)
            packs.setPackNotify(info, true);
    }
    // The counterpart of addMark(): with two marked items the first removal leaves the pack's mark
    // on, and the second drops the entry and turns it off. An item that is not in this pack's set
    // is ignored.
    void removeMark(pack::InfoPtr const& info, ItemPtr const& item)
    {
        auto const found = marks.find(info);
        if (found == marks.end() || found->second.erase(item) == 0)
            return;
        if (found->second.empty()) {
            marks.erase(found);
            packs.setPackNotify(info, false);
        }
    }

    // An item may have been marked in "All Effects" while the pack model did not know its pack yet (a pack and its
    // effects arriving from the catalogue's pool at once): its mark is taken from the pack that holds it.
    void removeMarkWherever(ItemPtr const& item)
    {
        for (auto it = marks.begin(); it != marks.end(); ++it) {
            if (it->second.count(item)) {
                removeMark(it->first, item);
                return;
            }
        }
    }

    void addToStack(core::video::effects::EffectHash const& hash);
    void downloadFaceModule(core::video::effects::EffectHash const& hash);
    void faceModuleFinished(bool success, int error);
    void showAddedNotification(core::video::effects::EffectHash const& hash);
    // Stores a single flag at once. The caller changes the matching field of Impl itself, as this
    // touches the stored value only.
    void writeFlag(QString const& field, bool value) { owner->setValue(field, value); }

    EffectManager* const owner;
    core::facade::Facades* const facades;
    int const stackObjectId;
    EffectItemCollector items;
    InstanceInfoCollector instances;
    pack::InfoCollector packs;
    ThumbnailDispenser thumbnails;
    // The unstored stand-in until the host hands the tree's one.
    std::shared_ptr<ui::settings::effects::Settings> const ownSettings;
    std::shared_ptr<ui::settings::effects::Settings> effectsSettings;
    // The marked items of each pack. Keys and items are compared by address, and an entry exists
    // only while its set holds something. The sets share ownership, so a removed effect's item
    // stays alive until its mark is dropped.
    std::map<pack::InfoPtr, std::set<ItemPtr>> marks;
    // Both questions are asked unless loadFromSettings() or a "Don't show again" turns them off.
    bool confirmEffectDeletion = true;
    bool confirmPackDeletion = true;
    // A QPointer, so it becomes null if the dialog is destroyed elsewhere; the manager does not
    // own it.
    QPointer<ui::dialogs::effects::EffectStoreDialog> storeDialog;
    // Tells a dialog handed over as null from none handed over yet: only in the second case does
    // showEffectsStoreDialog() ask the application for one.
    bool storeDialogGiven = false;
    // Whether the running module download is the one this manager was asked for: only that one reports its end.
    bool moduleDownloadOurs = false;

    // The move-effects window, built with the manager; it goes first, before the models its page shows.
    ui::dialogs::MoveEffectsDialog moveEffectsDialog{owner};
};

// Serves both addEffectToStack() and the catalogue's own wish to apply an effect. A missing face
// model leads to the download flow and a background effect to a warning; in both cases nothing is
// pushed onto the stack here.
void EffectManager::Impl::addToStack(core::video::effects::EffectHash const& hash)
{
    auto* const effects = catalog();
    if (!hasStack() || hash.isZero())
        return;
    switch (effects->dependencyOf(hash)) {
    case core::facade::EffectDependency::None:
        break;
    case core::facade::EffectDependency::FaceModelMissing:
        downloadFaceModule(hash);
        return;
    // Any other dependency ends the call silently, without a dialog and without an instance.
    default:
        return;
    }
    auto const record = effects->effect(hash);
    if (record && record->categoryType == core::video::effects::Backgrounds) {
        ui::dialogs::showWarningDialog(backgroundsWarningText(
            QCoreApplication::translate("Mix",
                                        "Background effects are no longer supported. Please use [Virtual Backgrounds] "
                                        "instead."),
            core::misc::urls::chromakeyKnowledgePage()));
        return;
    }
    effects->pushBackInstance(stackObjectId, hash);
}

// Asks the user, starts the download and shows its progress. The result is told by
// faceModuleFinished(), either directly when the start is refused or later through the catalogue's
// finish report.
void EffectManager::Impl::downloadFaceModule(core::video::effects::EffectHash const& hash)
{
    using namespace ui::dialogs::face_modifications;
    using Start = core::facade::EffectCatalog::ModuleDownloadStart;
    {
        // The inner block destroys the question before the next dialog comes up. Any result but 1
        // counts as a refusal.
        NeedDownloadDialog question(nullptr);
        if (question.showDialog(-1) != 1)
            return;
    }
    auto* const effects = catalog();
    // The earlier value is kept because this manager may already be waiting for a download. If it
    // was true and this start is refused, putting back true instead of false keeps the result of
    // the earlier one from getting lost.
    bool const wasOurs = moduleDownloadOurs;
    // Raised before the start, so that a finish reported from within the call already counts as
    // this manager's.
    moduleDownloadOurs = true;
    switch (effects->startFaceModuleDownload(hash)) {
    case Start::Started:
    case Start::AlreadyRunning:
        break;
    case Start::NotNeeded:
        // Installed meanwhile (by another panel's download): nothing to do.
        moduleDownloadOurs = wasOurs;
        return;
    case Start::NoDiskSpace:
        // No download came from this call, so the flag is put back and the failure is told here,
        // not through the finish report.
        moduleDownloadOurs = wasOurs;
        faceModuleFinished(false, core::facade::EffectCatalog::moduleErrorDiskSpace);
        return;
    case Start::AddressRefused:
        moduleDownloadOurs = wasOurs;
        faceModuleFinished(false, -1);
        return;
    }
    // The download may have ended by now. A progress dialog opened here would have no finish
    // signal left to close it, while the result still arrives through the manager's queued
    // connection.
    if (!effects->isFaceModuleDownloading())
        return;
    DownloadProgressDialog progress;
    // Filled in by hand first, since the signal tells only of later changes and a download that
    // was already running may be well advanced.
    progress.setProgress(effects->faceModuleDownloadProgress());
    // The dialog is the receiver of both connections, so they end when it goes out of scope and a
    // download that runs on no longer reaches it.
    connect(effects, &core::facade::EffectCatalog::faceModuleDownloadProgressChanged, &progress,
            &DownloadProgressDialog::progressChanged);
    // Closing the dialog lets the download go on; its end closes the dialog.
    connect(effects, &core::facade::EffectCatalog::faceModuleDownloadFinished, &progress, &QWidget::close);
    progress.showDialog(-1);
}

// Tells the user how the module download ended. The error matters only on failure: a transfer
// error is shown with its code in hexadecimal, lack of disk space gets its own text, and any other
// value the general message.
void EffectManager::Impl::faceModuleFinished(bool success, int error)
{
    using namespace ui::dialogs::face_modifications;
    if (success) {
        DownloadFinishDialog(nullptr, IconType::Success).showDialog(-1);
        return;
    }
    DownloadFinishDialog dialog(nullptr, IconType::Failure);
    if (error == core::facade::EffectCatalog::moduleErrorTransfer)
        dialog.setMessage(QCoreApplication::translate("NeedDownloadDialog",
                                                      "Download failed. Please check your network "
                                                      "connection and try again. Error code: 0x%1.")
                              .arg(QString::number(error, 16)));
    else if (error == core::facade::EffectCatalog::moduleErrorDiskSpace)
        dialog.setMessage(QCoreApplication::translate("DownloadFinishDialog",
                                                      "Not enough free disk space to complete this installation."));
    else
        dialog.setMessage(
            QCoreApplication::translate("DownloadFinishDialog", "Failed to install the face detection module."));
    dialog.showDialog(-1);
}

// Gives up without a word if there is no application, no notification manager, or no record
// because the effect has left the catalogue since the report. A record also proves that effects is
// not null, so it is used below without another check.
void EffectManager::Impl::showAddedNotification(core::video::effects::EffectHash const& hash)
{
    auto* const effects = catalog();
    auto* const application = ui::app();
    auto* const notifications = application ? application->notificationManager() : nullptr;
    auto const record = effects ? effects->effect(hash) : std::nullopt;
    if (!notifications || !record)
        return;
    QString const title = QCoreApplication::translate("EffectNotification", "Effect Added");
    QString const text =
        QCoreApplication::translate("EffectNotification", "The %1 effect was added to the %2 category.")
            .arg(record->name, core::video::effects::categoryName(
                                   static_cast<core::video::effects::CategoryType>(record->categoryType)));
    // The thumbnail is read straight from the catalogue's reader within this call, not through the
    // dispenser.
    notifications->showNotification(title, text, effects->thumbnailReader()(hash),
                                    ui::platform::NotificationInfo{1, -1});
}

// Wires the models together once Impl is complete. The catalogue's connections are made only with
// facades; those between the item and pack models and the marks are made in any case.
EffectManager::EffectManager(core::facade::Facades* facades, int stackObjectId, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(this, facades, stackObjectId))
{
    d->instances.setEffectStack(d->stackObjectId);
    if (auto* const effects = d->catalog()) {
        // Reports of the catalogue arrive queued already; the flows they start may open dialogs, which must not run
        // inside the emitting call.
        connect(
            effects, &core::facade::EffectCatalog::effectWantsToBeApplied, d.get(),
            [this](core::video::effects::EffectHash const& hash, bool announce) {
                // The catalogue asks twice for an announced effect: once to apply it, once to announce it.
                if (announce)
                    d->showAddedNotification(hash);
                else
                    d->addToStack(hash);
            },
            Qt::QueuedConnection);
        // Queued: the end closes the progress dialog first, then the result is told.
        connect(
            effects, &core::facade::EffectCatalog::faceModuleDownloadFinished, d.get(),
            [this](bool success, int error) {
                // Reads and clears the flag in one step, so one request gives one result dialog.
                // Other managers on the same catalogue receive this signal too, but theirs is
                // false and they stay silent.
                if (std::exchange(d->moduleDownloadOurs, false))
                    d->faceModuleFinished(success, error);
            },
            Qt::QueuedConnection);
    }
    // A new mark goes to the pack the effect belongs to now. Taking one away searches all packs
    // instead, because the mark may have been filed elsewhere when it was set.
    connect(&d->items, &EffectItemCollector::notifyChanged, d.get(), [this](ItemPtr const& item, bool state) {
        if (state)
            d->addMark(d->packOf(item), item);
        else
            d->removeMarkWherever(item);
    });
    connect(&d->items, &EffectItemCollector::packOfEffectChanged, d.get(),
            [this](ItemPtr const& item, int oldPackId, int newPackId) {
                // Only a marked item has anything to move. For a marked effect going from pack 3
                // to pack 5, the mark leaves whichever pack holds it, which turns that pack's mark
                // off if it was the last, and is then added to pack 5.
                if (!item || !item->isNotify())
                    return;
                Q_UNUSED(oldPackId);
                d->removeMarkWherever(item);
                d->addMark(d->packOf(newPackId), item);
            });
    connect(&d->items, &EffectItemCollector::effectRemoved, d.get(), [this](ItemPtr const& item) {
        // The item may have carried its mark in any pack it passed through: drop it wherever it is.
        d->removeMarkWherever(item);
    });
    // The whole set goes with the pack, without a setPackNotify() call, as the pack has left the
    // model.
    connect(
        &d->packs, &pack::InfoCollector::removed, d.get(), [this](pack::InfoPtr const& info) { d->marks.erase(info); },
        Qt::QueuedConnection);
}

EffectManager::~EffectManager() = default;

core::facade::Facades* EffectManager::facades() const
{
    return d->facades;
}

int EffectManager::stackObjectId() const
{
    return d->stackObjectId;
}

EffectItemCollector* EffectManager::effectItemCollector() const
{
    return &d->items;
}

InstanceInfoCollector* EffectManager::instanceInfoCollector() const
{
    return &d->instances;
}

pack::InfoCollector* EffectManager::packInfoCollector() const
{
    return &d->packs;
}

ThumbnailDispenser* EffectManager::thumbnailDispenser() const
{
    return &d->thumbnails;
}

// Never null: Impl starts with its own settings, and setEffectsSettings() returns to them when
// given null. The pointer stays owned by the manager's shared_ptr, so a caller should fetch it
// again after the settings are replaced.
ui::settings::effects::Settings* EffectManager::settings() const
{
    return d->effectsSettings.get();
}

ui::settings::effects::StackSettings* EffectManager::stackSettings() const
{
    // Keyed by the stack's store ID, which stays from one run to the next; none for a stack not in the store.
    if (!d->hasStack() || !d->effectsSettings)
        return nullptr;
    return d->effectsSettings->stackSettings(d->catalog()->stackStoreKey(d->stackObjectId)).get();
}

// Without a pack the file goes to the effects facade; the overload with a pack ID goes through the
// catalogue.
void EffectManager::addEffect(QString const& path)
{
    if (d->facades)
        d->facades->effects().addEffect(path);
}

void EffectManager::addEffect(QString const& path, int packId)
{
    if (auto* const effects = d->catalog())
        effects->addEffectToPack(path, packId);
}

// Asks first unless the user has turned the question off. A zero hash or missing facades end the
// call before any dialog appears.
void EffectManager::deleteEffect(core::video::effects::EffectHash const& hash)
{
    if (hash.isZero() || !d->catalog())
        return;
    if (d->confirmEffectDeletion) {
        ui::dialogs::StandardDialog dialog(QStringLiteral("tools/effects/delete_effect_dialog_logo"));
        dialog.setTitle(QCoreApplication::translate("Mix", "Are you sure you want to delete this effect?"));
        dialog.setAcceptButtonText(QCoreApplication::translate("Mix", "Delete"));
        dialog.setRejectButtonText(QCoreApplication::translate("Mix", "Cancel"));
        dialog.setDontShowAgainVisible(true);
        if (dialog.showDialog(-1) != 1)
            return;
        // Looked at only after the user has accepted: ticking the box and then cancelling changes
        // nothing. The flag is stored for later runs and also cleared in memory, so that the next
        // deletion in this run goes ahead without asking.
        if (dialog.dontShowAgain()) {
            d->writeFlag(settings_fields::comfirmDeletion, false);
            d->confirmEffectDeletion = false;
        }
    }
    d->catalog()->deleteEffect(hash);
}

void EffectManager::renameEffect(core::video::effects::EffectHash const& hash, QString const& name)
{
    if (auto* const effects = d->catalog())
        effects->renameEffect(hash, name);
}

void EffectManager::setFavoriteState(core::video::effects::EffectHash const& hash, bool favorite)
{
    if (auto* const effects = d->catalog())
        effects->setFavourite(hash, favorite);
}

// Returns -1 without facades, otherwise what the catalogue's createPack() returns.
int EffectManager::createEffectPack(QString const& name)
{
    auto* const effects = d->catalog();
    return effects ? effects->createPack(name) : -1;
}

void EffectManager::removeEffectPack(int packId)
{
    if (!d->catalog())
        return;
    if (d->confirmPackDeletion) {
        // Filled in by the dialog and, as in deleteEffect(), acted on only when the deletion is
        // accepted.
        bool dontShowAgain = false;
        if (!ui::dialogs::showDeleteDialog(
                QCoreApplication::translate("EffectTab", "Are you sure you want to delete this Category?"),
                &dontShowAgain))
            return;
        if (dontShowAgain) {
            d->writeFlag(settings_fields::comfirmPackDeletion, false);
            d->confirmPackDeletion = false;
        }
    }
    d->catalog()->removePack(packId);
}

void EffectManager::renameEffectPack(int packId, QString const& name)
{
    if (auto* const effects = d->catalog())
        effects->renamePack(packId, name);
}

void EffectManager::addEffectPack(QString const& path)
{
    if (d->facades)
        d->facades->effects().addEffectPack(path);
}

void EffectManager::setEffectPack(QList<core::video::effects::EffectHash> const& hashes, int packId)
{
    if (auto* const effects = d->catalog())
        effects->setEffectsPack(hashes, packId);
}

void EffectManager::pinEffectPack(int packId)
{
    if (auto* const effects = d->catalog())
        effects->setPackPinned(packId, true);
}

void EffectManager::unpinEffectPack(int packId)
{
    if (auto* const effects = d->catalog())
        effects->setPackPinned(packId, false);
}

// "All Effects" has a pin setting of its own in the catalogue instead of a pack ID. Any other
// embedded pack is ignored, here and in the matching unpin.
void EffectManager::pinEffectPack(core::facade::EmbeddedEffectPack pack)
{
    if (auto* const effects = d->catalog(); effects && pack == core::facade::EmbeddedEffectPack::AllEffects)
        effects->setAllEffectsPinned(true);
}

void EffectManager::unpinEffectPack(core::facade::EmbeddedEffectPack pack)
{
    if (auto* const effects = d->catalog(); effects && pack == core::facade::EmbeddedEffectPack::AllEffects)
        effects->setAllEffectsPinned(false);
}

// Loads the given address, or the store's start page when it is empty. A dialog set through
// setEffectStoreDialog() takes precedence for good: once one has been given, even null, the
// application's is not used.
void EffectManager::showEffectsStoreDialog(QString const& address)
{
    ui::dialogs::effects::EffectStoreDialog* dialog = d->storeDialog;
    if (!d->storeDialogGiven && ui::app())
        dialog = ui::app()->effectStoreDialog();
    if (!dialog)
        return;
    dialog->load(QUrl(address.isEmpty() ? core::misc::urls::effectStore() : address));
}

void EffectManager::showMoveEffectsDialog(int packId)
{
    d->moveEffectsDialog.showWithEffectPack(packId);
}

void EffectManager::addEffectToStack(core::video::effects::EffectHash const& hash)
{
    d->addToStack(hash);
}

void EffectManager::removeItemFromStack(int itemId)
{
    if (d->hasStack())
        d->catalog()->removeInstance(d->stackObjectId, itemId);
}

void EffectManager::removeAllInstancesOf(core::video::effects::EffectHash const& hash)
{
    if (d->hasStack())
        d->catalog()->removeAllInstancesOf(d->stackObjectId, hash);
}

void EffectManager::clearEffectStack()
{
    if (!d->hasStack())
        return;
    // The instances from the last one, so that every removal names an instance that is still there.
    auto const instances = d->catalog()->instances(d->stackObjectId);
    // Walks over a local copy of the list, so the removals do not disturb the iteration. With
    // instances 4, 7 and 9 they go in the order 9, 7, 4.
    for (auto it = instances.crbegin(); it != instances.crend(); ++it)
        d->catalog()->removeInstance(d->stackObjectId, it->id);
}

void EffectManager::setEffectItemVisible(int itemId, bool visible)
{
    if (d->hasStack())
        d->catalog()->setInstanceEnabled(d->stackObjectId, itemId, visible);
}

// Converts the IDs to the list type the catalogue takes and hands them over in one call instead of
// one per instance.
void EffectManager::setEffectItemsVisible(QVector<int> const& itemIds, bool visible)
{
    if (d->hasStack())
        d->catalog()->setInstancesEnabled(d->stackObjectId, QList<int>(itemIds.cbegin(), itemIds.cend()), visible);
}

void EffectManager::setVisibleAll(bool visible)
{
    if (d->hasStack())
        d->catalog()->setAllInstancesEnabled(d->stackObjectId, visible);
}

void EffectManager::setItemPosInStack(int itemId, int position)
{
    if (d->hasStack())
        d->catalog()->moveInstance(d->stackObjectId, itemId, position);
}

bool EffectManager::canSaveEffectAsPreset() const
{
    return d->hasStack() && d->catalog()->canMakeGroupEffect(d->stackObjectId);
}

// Without a stack no dialog is opened. Any result but 1 leaves the stack as it is and makes no
// preset.
void EffectManager::saveEffectsAsPreset()
{
    if (!d->hasStack())
        return;
    ui::dialogs::NameDialog dialog;
    dialog.setWindowTitle(QCoreApplication::translate("SelectedEffects", "Save as Preset..."));
    dialog.setInputPlaceholderText(QCoreApplication::translate("SelectedEffects", "Enter Preset Name..."));
    if (dialog.showDialog(-1) != 1)
        return;
    d->catalog()->makeGroupEffect(d->stackObjectId, dialog.name());
}

// Attaches the manager's stored flags to the host's settings: an ID already linked in the parent
// is loaded, otherwise a new object is saved and linked.
void EffectManager::bindSettings(core::AppSettingsObject& parent)
{
    // The link is a field of the parent, so the parent needs an ID first. If it has none and
    // cannot be saved, nothing is linked and the flags keep their current values.
    if (parent.ID() < 0 && !parent.save(false))
        return;
    int const id = parent.getObjectID(settingsChildField);
    // An ID of 0 or more means an earlier run has linked an object: with 12 stored, load(12) runs
    // and nothing new is saved.
    if (id >= 0) {
        load(id);
        return;
    }
    // Linked at once, so that a "Don't show again" of this run is found by the next one.
    if (save(true))
        parent.setObjectID(settingsChildField, ID(), false);
}

// Null brings back the manager's own settings, so effectsSettings always points to something.
void EffectManager::setEffectsSettings(std::shared_ptr<ui::settings::effects::Settings> settings)
{
    d->effectsSettings = settings ? std::move(settings) : d->ownSettings;
}

void EffectManager::setEffectStoreDialog(ui::dialogs::effects::EffectStoreDialog* dialog)
{
    d->storeDialog = dialog;
    d->storeDialogGiven = true;
}

void EffectManager::loadFromSettings()
{
    // A field that was never stored reads as true, so the user is asked until turning the question
    // off.
    d->confirmEffectDeletion = getValue(settings_fields::comfirmDeletion, true).toBool();
    d->confirmPackDeletion = getValue(settings_fields::comfirmPackDeletion, true).toBool();
}

bool EffectManager::saveToSettings(bool full)
{
    // The two flags are written by a full save only; a partial one has nothing to do and counts as
    // a success.
    if (!full)
        return true;
    // Both flags share one transaction: if either cannot be written, the function leaves before
    // commit() and reports failure.
    TransactionGuard guard;
    if (!guard.isOpen())
        return false;
    if (!setValue(settings_fields::comfirmDeletion, d->confirmEffectDeletion))
        return false;
    if (!setValue(settings_fields::comfirmPackDeletion, d->confirmPackDeletion))
        return false;
    return guard.commit();
}

} // namespace ui::tools::effects

#include "moc_effect_manager.cpp"
