/*
 * Turns the library facade's signals into a map of shared records keyed by id. Impl connects to
 * the facade first and then reads the existing backgrounds; both that first pass and later
 * announcements go through addInfo, which filters, stores and announces. Removals take the record
 * out of the map before announcing it. Favourite signals are treated as a prompt to ask the facade
 * again, and the record itself tells its listeners if its mark really changed.
 */
#include "ui/tools/virtual_background/backgrounds/background_info_collector.h"

#include "core/facade/backgrounds.h"
#include "libcore/misc/file_kinds.h"
#include "ui/tools/virtual_background/backgrounds/i_background_info.h"

#include <map>

namespace ui::tools::virtual_background::backgrounds {

namespace {

MediaType mediaTypeOf(QString const& path)
{
    // The movie test comes first, so a path that both tests accept counts as Video.
    if (core::misc::isMovie(path))
        return MediaType::Video;
    if (core::misc::isImage(path))
        return MediaType::Image;
    return MediaType::Unsupported;
}

// One local background file; only its favourite mark changes.
class BackgroundInfo : public IBackgroundInfo
{
public:
    // The media type is worked out from the path once, here, and stays fixed for the record's
    // life.
    explicit BackgroundInfo(core::facade::LocalBackground const& record)
        : m_id(record.id), m_removable(core::facade::Backgrounds::isRemovableType(record.type)),
          m_mediaType(mediaTypeOf(record.filePath)), m_name(record.name), m_filePath(record.filePath)
    {}

    QString id() const override { return m_id; }
    BackgroundKind kind() const override { return BackgroundKind::File; }
    bool isRemovable() const override { return m_removable; }
    QString name() const override { return m_name; }
    bool canBeFavourite() const override { return true; }
    bool isFavourite() const override { return m_favourite; }
    QString filePath() const override { return m_filePath; }
    MediaType mediaType() const override { return m_mediaType; }

    void setFavourite(bool favourite)
    {
        // Listeners hear of real changes alone. A reset walks through all records, and without
        // this check each of them would emit even if its mark stayed the same.
        if (m_favourite == favourite)
            return;
        m_favourite = favourite;
        emit favouriteChanged();
    }

private:
    QString const m_id;
    bool const m_removable;
    MediaType const m_mediaType;
    QString const m_name;
    QString const m_filePath;
    bool m_favourite = false;
};

} // namespace

class BackgroundInfoCollector::Impl : public QObject
{
public:
    Impl(BackgroundInfoCollector* owner, core::facade::Backgrounds* backgrounds)
        : m_owner(owner), m_backgrounds(backgrounds)
    {
        // Without a facade nothing is connected and the map stays empty, so the handlers below,
        // which use the pointer unchecked, are never reached.
        if (!m_backgrounds)
            return;
        connect(m_backgrounds, &core::facade::Backgrounds::localBackgroundRemoved, this, &Impl::removeBackground);
        connect(m_backgrounds, &core::facade::Backgrounds::localBackgroundAdded, this, &Impl::addBackground);
        connect(m_backgrounds, &core::facade::Backgrounds::favouriteAdded, this, &Impl::onFavouriteChanged);
        connect(m_backgrounds, &core::facade::Backgrounds::favouriteRemoved, this, &Impl::onFavouriteChanged);
        connect(m_backgrounds, &core::facade::Backgrounds::favouritesReset, this, &Impl::onFavouritesReset);
        // These first records are announced while the collector is still being constructed, when
        // nobody can be connected to it yet. Users therefore get them from infoList() and later
        // ones from the signals.
        for (core::facade::LocalBackground const& record : m_backgrounds->localBackgrounds())
            addInfo(record);
    }

    // The list is a snapshot, but its records are shared: a later addition does not appear in it,
    // while a changed favourite mark does.
    std::list<std::shared_ptr<IBackgroundInfo>> infoList() const
    {
        std::list<std::shared_ptr<IBackgroundInfo>> list;
        for (auto const& entry : m_infos)
            list.push_back(entry.second);
        return list;
    }

private:
    void addInfo(core::facade::LocalBackground const& record)
    {
        auto info = std::make_shared<BackgroundInfo>(record);
        if (info->mediaType() == MediaType::Unsupported)
            return;
        // The library announces an id once; a second announcement would replace a record the lists still show.
        if (m_infos.count(record.id) != 0)
            return;
        // The record is stored and given its mark before it is announced, so a receiver that calls
        // infoList() or isFavourite() from the signal already sees the final state.
        m_infos[record.id] = info;
        info->setFavourite(m_backgrounds->isFavourite(record.id));
        emit m_owner->backgroundAdded(info);
    }

    void addBackground(QString const& id)
    {
        // The signal carries just the id, so the record is fetched now; if the facade has no valid
        // one for it, nothing is added.
        core::facade::LocalBackground const record = m_backgrounds->localBackground(id);
        if (record.isValid())
            addInfo(record);
    }

    void removeBackground(QString const& id)
    {
        auto const found = m_infos.find(id);
        if (found == m_infos.end())
            return;
        // This copy keeps the record alive past the erase, so receivers get a usable object that
        // infoList() no longer returns.
        std::shared_ptr<IBackgroundInfo> const info = found->second;
        m_infos.erase(found);
        emit m_owner->backgroundRemoved(info);
    }

    // Serves both the added and the removed signal by asking for the present state. If a mark is
    // set and cleared again before the first call is handled, both calls read false and nothing is
    // emitted.
    void onFavouriteChanged(QString const& id)
    {
        auto const found = m_infos.find(id);
        if (found != m_infos.end())
            found->second->setFavourite(m_backgrounds->isFavourite(id));
    }

    void onFavouritesReset()
    {
        for (auto const& entry : m_infos)
            entry.second->setFavourite(m_backgrounds->isFavourite(entry.first));
    }

    BackgroundInfoCollector* const m_owner;
    core::facade::Backgrounds* const m_backgrounds;
    // Holds the concrete type because setFavourite() is not an override of the interface that
    // infoList() hands out.
    std::map<QString, std::shared_ptr<BackgroundInfo>> m_infos;
};

BackgroundInfoCollector::BackgroundInfoCollector(core::facade::Backgrounds* backgrounds, QObject* parent)
    : QObject(parent)
{
    // Queued connections can carry the shared pointer as a signal argument once its type is
    // registered.
    qRegisterMetaType<std::shared_ptr<IBackgroundInfo>>();
    d = std::make_unique<Impl>(this, backgrounds);
}

BackgroundInfoCollector::~BackgroundInfoCollector() = default;

std::list<std::shared_ptr<IBackgroundInfo>> BackgroundInfoCollector::infoList() const
{
    return d->infoList();
}

} // namespace ui::tools::virtual_background::backgrounds

#include "moc_background_info_collector.cpp"
