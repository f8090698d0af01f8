#include "libcore/video/player/playlist.h"

#include "libcore/im/contact.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/media/video_call/factory.h"
#include "libcore/misc/shuffler.h"
#include "libcore/video/player/playlist_serializer.h"
#include "libcore/video/player/source_info_saver.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/info/video_call_info.h"

#include <QDataStream>
#include <QDebug>
#include <QTextStream>
#include <QVector>

#include <algorithm>
#include <atomic>
#include <map>

namespace core::video::player {
namespace {

QString const kItemsKey = QStringLiteral("source_info_array");
QString const kCommonDurationKey = QStringLiteral("playlist_common_duration_secs");
constexpr vz::log::Channel kLogModule = vz::log::Channel::Playlist;

} // namespace

bool mayHasAudio(source::info::Type type)
{
    using source::info::Type;
    switch (std::int32_t(type)) {
    case std::int32_t(Type::Movie):
    case std::int32_t(Type::Game):
    case std::int32_t(Type::IpCamera):
    case 12:
    case std::int32_t(Type::Youtube):
    case std::int32_t(Type::PocketStage):
    case std::int32_t(Type::WebSource):
    case std::int32_t(Type::RtmpSource):
    case std::int32_t(Type::NDI):
        return true;
    default:
        // Kinds this build does not know may well carry sound.
        return std::int32_t(type) > std::int32_t(Type::Pdf);
    }
}

class PlayList::Impl : public QObject
{
public:
    explicit Impl(PlayList* list) : owner(list) {}

    int nextIdentifier() const { return items.empty() ? 0 : items.rbegin()->first + 1; }

    bool insertSourceWithId(QSharedPointer<source::info::Info> const& info, int itemId, int position)
    {
        if (!info)
            return false;
        // Refused before anything is stored, so that no record is written for an item that cannot be listed.
        if (itemId < 0 || items.count(itemId) != 0 || position < 0 || position > int(items.size()))
            return false;
        auto saver = std::make_unique<SourceInfoSaver>(info, itemId, false);
        // A list without a store object keeps the item in memory; the list's first save stores it.
        if (isBound() && saver->isSaveAble() && !saver->save(true))
            VZ_LOG(P7::Warning, kLogModule) << "Failure to save source info settings";
        return addSaver(std::move(saver), position, true);
    }

    bool addSaver(std::unique_ptr<SourceInfoSaver> saver, int position, bool syncList)
    {
        if (!saver || saver->itemID() < 0 || items.count(saver->itemID()) != 0 || !saver->info())
            return false;
        int const itemId = saver->itemID();
        auto const info = saver->info();
        if (info->canChangeDuration()) {
            auto* timed = qobject_cast<source::info::DurationInfo*>(info.data());
            if (timed && timed->duration().count() == 0)
                timed->setDuration(std::chrono::seconds(commonDuration.count()));
        }
        order.insertItem(itemId, std::clamp(position, 0, order.count()));
        items.emplace(itemId, std::move(saver));
        itemCount.store(int(items.size()));
        if (syncList)
            listChanged();
        emit owner->itemAdded(itemId);
        return true;
    }

    bool isBound() const { return owner->ID() >= 0; }

    // A change of membership or order is written at once when the list has a store object. Without one, writing
    // would make one that nothing links to (and records for its items under it) until the tree above saves the
    // list; the change waits in memory for that save instead.
    void listChanged()
    {
        if (isBound())
            syncItemsWithSettings();
        else
            unstoredChanges = true;
    }

    bool syncItemsWithSettings()
    {
        QVector<int> ids;
        for (int const itemId : order.orderedItems()) {
            auto const found = items.find(itemId);
            if (found != items.end() && found->second->ID() > 0)
                ids.append(found->second->ID());
        }
        bool const written = owner->setObjectsID(kItemsKey, ids, false);
        if (!written)
            VZ_LOG(P7::Error, kLogModule) << "Failure to sync object id array";
        return written;
    }

    void deleteItem(int itemId, bool syncList)
    {
        auto const found = items.find(itemId);
        if (found == items.end())
            return;
        emit owner->itemDeleting(itemId);
        // The player may have dropped it while told.
        order.removeItem(itemId);
        items.erase(itemId);
        itemCount.store(int(items.size()));
        if (syncList)
            listChanged();
        emit owner->itemDeleted(itemId);
    }

    void deleteAll()
    {
        for (int const itemId : order.orderedItems())
            deleteItem(itemId, false);
    }

    void setCommonDuration(Seconds duration, bool persist)
    {
        if (duration == commonDuration)
            return;
        commonDuration = duration;
        for (auto const& [itemId, saver] : items) {
            auto const info = saver->info();
            if (info && info->canChangeDuration()) {
                if (auto* timed = qobject_cast<source::info::DurationInfo*>(info.data()))
                    timed->setDuration(std::chrono::seconds(duration.count()));
            }
        }
        if (persist && isBound())
            owner->setValue(kCommonDurationKey, qlonglong(duration.count()));
        else if (persist)
            unstoredChanges = true;
        emit owner->commonDurationChanged();
    }

    PlayList* owner;
    std::map<int, std::unique_ptr<SourceInfoSaver>> items;
    // The size of items, for count(): the video thread asks it while the list changes on its own thread (whether a
    // scene shows placeholders only), and must not read the map.
    std::atomic<int> itemCount{0};
    misc::Shuffler order;
    Seconds commonDuration{30};
    // Something changed while the list had no store object; its next save stores the items and the duration.
    bool unstoredChanges = false;
};

PlayList::PlayList(QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this)) {}

PlayList::~PlayList()
{
    qDebug() << "core::video::player::PlayList::~Playlist()";
}

bool PlayList::insertSource(QSharedPointer<source::info::Info> const& info, int position)
{
    if (!d->insertSourceWithId(info, d->nextIdentifier(), position))
        return false;
    // A call added to a layer is placed at once, unless the contact is offline or the line is already busy.
    if (info->type() == source::info::Type::VideoCall) {
        auto const call = info.dynamicCast<source::info::VideoCallInfo>();
        std::shared_ptr<im::Contact> const contact = call ? call->contact() : nullptr;
        media::video_call::Factory* const calls = media::video_call::Factory::getInstance();
        if (contact && contact->isOnline() && calls) {
            QSharedPointer<media::video_call::Handler> const handler = calls->getCallForContact(contact);
            if (handler && !handler->isRunning())
                handler->startNewCall();
        }
    }
    return true;
}

bool PlayList::pushSource(QSharedPointer<source::info::Info> const& info)
{
    return insertSource(info, count());
}

int PlayList::insertSources(std::vector<QSharedPointer<source::info::Info>> const& infos, int position)
{
    for (auto const& info : infos) {
        // A descriptor that is refused still takes its place in the run of positions; past the end of the list
        // that place is the end, so that the ones after it are still added.
        insertSource(info, std::min(position, count()));
        ++position;
    }
    return int(infos.size());
}

int PlayList::pushSources(std::vector<QSharedPointer<source::info::Info>> const& infos)
{
    return insertSources(infos, count());
}

void PlayList::moveItem(int itemId, int position)
{
    // The shuffler would take in an identifier it does not hold, and the list would hold an order without an item.
    if (!isItemExist(itemId) || position < 0)
        return;
    d->order.moveItem(itemId, position);
    d->listChanged();
    emit itemMoved(itemId, position);
}

void PlayList::deleteItem(int itemId)
{
    d->deleteItem(itemId, true);
}

void PlayList::deleteItems(std::vector<int> const& itemIds)
{
    for (int const itemId : itemIds)
        d->deleteItem(itemId, false);
    d->listChanged();
}

void PlayList::clear()
{
    d->deleteAll();
    d->listChanged();
}

bool PlayList::isItemExist(int itemId) const
{
    return d->items.count(itemId) != 0;
}

int PlayList::itemIndex(int itemId) const
{
    return d->order.itemIndexInOrderedList(itemId);
}

std::vector<int> PlayList::orderedIdentifiers() const
{
    auto const items = d->order.orderedItems();
    return std::vector<int>(items.begin(), items.end());
}

std::vector<int> PlayList::shuffledIdentifiers() const
{
    auto const items = d->order.shuffledItems();
    return std::vector<int>(items.begin(), items.end());
}

void PlayList::reShuffle()
{
    d->order.shuffle();
}

QSharedPointer<source::info::Info> PlayList::item(int itemId) const
{
    auto const found = d->items.find(itemId);
    return found == d->items.end() ? nullptr : found->second->info();
}

bool PlayList::empty() const
{
    return d->itemCount.load() == 0;
}

int PlayList::count() const
{
    return d->itemCount.load();
}

void PlayList::setCommonDuration(Seconds duration)
{
    d->setCommonDuration(duration, true);
}

PlayList::Seconds PlayList::commonDuration() const
{
    return d->commonDuration;
}

void PlayList::serialize(QDataStream& stream) const
{
    QVector<PlaylistItemDescription> items;
    for (int const itemId : d->order.orderedItems())
        items.append(PlaylistItemDescription{itemId, item(itemId)});
    PlayListSerializer serializer;
    // The file cannot hold a duration of 0 or less (its reader takes 0 for "unset"); such a list is written with
    // the default.
    if (d->commonDuration.count() > 0)
        serializer.setCommonDuration(d->commonDuration);
    serializer.setItems(items);
    serializer.serialize(stream);
}

QString PlayList::deserialize(QDataStream& stream)
{
    PlayListSerializer serializer;
    if (d->commonDuration.count() > 0)
        serializer.setCommonDuration(d->commonDuration);
    QString const error = serializer.deserialize(stream);
    if (!error.isEmpty())
        return error;

    d->deleteAll();
    setCommonDuration(serializer.commonDuration());
    for (PlaylistItemDescription const& item : serializer.items())
        d->insertSourceWithId(item.info, item.itemId, count());
    // Also when the file held no item, the store must forget the items just deleted.
    d->listChanged();
    return QString();
}

bool PlayList::potentialHasAudio() const
{
    return std::any_of(d->items.begin(), d->items.end(), [](auto const& entry) {
        auto const info = entry.second->info();
        return info && mayHasAudio(info->type());
    });
}

void PlayList::loadFromSettings()
{
    d->deleteAll();

    bool found = false;
    QVariant const stored = getValue(kCommonDurationKey, QVariant(), &found);
    bool converted = false;
    qlonglong const seconds = stored.toLongLong(&converted);
    d->setCommonDuration(found && converted ? Seconds(seconds) : PlayListSerializer::defaultCommonDuration(), false);

    for (int const objectId : getObjectsID(kItemsKey)) {
        if (objectId < 0)
            continue;
        auto saver = std::make_unique<SourceInfoSaver>(nullptr, -1, false);
        saver->load(objectId);
        d->addSaver(std::move(saver), count(), false);
    }
    // What the list holds is now what the store holds.
    d->unstoredChanges = false;
}

bool PlayList::saveToSettings(bool deep)
{
    bool const listed = d->syncItemsWithSettings();
    // Items added while the list had no store object are stored by its first save, also a shallow one, or they
    // would stay out of the list's record.
    if (!listed || !(deep || d->unstoredChanges))
        return listed;

    bool allSaved = true;
    bool newlyStored = false;
    for (auto const& [itemId, saver] : d->items) {
        if (!saver->isSaveAble())
            continue;
        int const before = saver->ID();
        allSaved = saver->save(true) && allSaved;
        newlyStored = newlyStored || (before <= 0 && saver->ID() > 0);
    }
    // An item whose first save had failed is stored now, and belongs in the list written above.
    if (newlyStored && !d->syncItemsWithSettings())
        allSaved = false;
    bool const saved = setValue(kCommonDurationKey, qlonglong(d->commonDuration.count())) && allSaved;
    if (saved)
        d->unstoredChanges = false;
    return saved;
}

} // namespace core::video::player

#include "moc_playlist.cpp"
