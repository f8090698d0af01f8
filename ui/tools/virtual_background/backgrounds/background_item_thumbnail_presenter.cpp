/*
 * Binds one list entry at a time to a thumbnail widget that it creates once and reuses. setItem()
 * cuts the old entry's connections, connects the new one and copies its state into the widget
 * through the update methods. Those methods take no values from the signals: they read the current
 * entry each time, so a call that arrives late can do no more than refresh what is shown now.
 * Clicks travel the other way, from the widget to the controller together with the bound entry.
 */
#include "ui/tools/virtual_background/backgrounds/background_item_thumbnail_presenter.h"

#include "ui/tools/virtual_background/backgrounds/background_item_thumbnail.h"
#include "ui/tools/virtual_background/backgrounds/i_background_info.h"
#include "ui/tools/virtual_background/backgrounds/i_list_controller.h"
#include "ui/tools/virtual_background/backgrounds/i_list_item.h"

namespace ui::tools::virtual_background::backgrounds {

namespace {

QString const videoMark = QStringLiteral("tools/virtual_background/type_video");

} // namespace

BackgroundItemThumbnailPresenter::BackgroundItemThumbnailPresenter(std::shared_ptr<IListController> controller)
    : m_controller(std::move(controller)), m_thumbnail(new BackgroundItemThumbnail())
{
    setWidget(m_thumbnail);
    // Queued, so the controller acts after the widget has finished emitting and may rebind the
    // presenter or remove the entry meanwhile.
    connect(m_thumbnail, &BackgroundItemThumbnail::clicked, this, &BackgroundItemThumbnailPresenter::onClicked,
            Qt::QueuedConnection);
    connect(m_thumbnail, &BackgroundItemThumbnail::removeClicked, this,
            &BackgroundItemThumbnailPresenter::onRemoveCliked, Qt::QueuedConnection);
    connect(m_thumbnail, &BackgroundItemThumbnail::favouriteClicked, this,
            &BackgroundItemThumbnailPresenter::onFavouriteClicked, Qt::QueuedConnection);
}

BackgroundItemThumbnailPresenter::~BackgroundItemThumbnailPresenter() = default;

bool BackgroundItemThumbnailPresenter::setItem(std::shared_ptr<IListItem> const& item)
{
    if (item == m_item)
        return true;
    // A refused entry leaves the present one bound and shown, as nothing has been changed yet.
    if (item && item->type() != ItemType::Background)
        return false;
    // Has to come before m_item is replaced, since the old entry's connections are found through
    // that pointer.
    unbind();
    m_item = item;
    if (!m_item)
        return true;
    m_info = m_item->backgroundInfo();

    connect(m_item.get(), &IListItem::thumbnailChanged, this, &BackgroundItemThumbnailPresenter::updateThumbnail,
            Qt::QueuedConnection);
    updateThumbnail();
    updateMediaType();
    updateRemovable();
    // The star must exist before updateFavouriteState() below, because the widget ignores a mark
    // set without one.
    updateFavouriteVisible();
    if (m_info)
        connect(m_info.get(), &IBackgroundInfo::favouriteChanged, this,
                &BackgroundItemThumbnailPresenter::updateFavouriteState, Qt::QueuedConnection);
    updateFavouriteState();
    connect(m_item.get(), &IListItem::selectionChanged, this, &BackgroundItemThumbnailPresenter::updateSelectedState,
            Qt::QueuedConnection);
    updateSelectedState();
    // The entry now stands for something else: it is let go at once, and the list shows it anew.
    connect(m_item.get(), &IListItem::contentTypeChanged, this, [this] {
        // The entry is still emitting: if this was its last holder, it goes only after the emission is over.
        QMetaObject::invokeMethod(
            this, [kept = m_item] { static_cast<void>(kept); }, Qt::QueuedConnection);
        setItem(nullptr);
    });
    return true;
}

std::shared_ptr<IListItem> BackgroundItemThumbnailPresenter::item() const
{
    return m_item;
}

BackgroundItemThumbnail* BackgroundItemThumbnailPresenter::thumbnail() const
{
    // Null once the view has deleted the widget.
    return m_thumbnail.data();
}

// Leaves m_item for setItem() to replace. A queued call that was posted before the disconnect may
// still arrive, which is why the slots check their pointers.
void BackgroundItemThumbnailPresenter::unbind()
{
    if (m_item)
        disconnect(m_item.get(), nullptr, this, nullptr);
    if (m_info)
        disconnect(m_info.get(), nullptr, this, nullptr);
    m_info.reset();
}

void BackgroundItemThumbnailPresenter::onClicked()
{
    // The entry may have been let go between the click and this queued call; the click is then
    // dropped.
    if (m_item && m_controller)
        m_controller->clicked(m_item);
}

void BackgroundItemThumbnailPresenter::onRemoveCliked()
{
    if (m_item && m_controller)
        m_controller->remove(m_item);
}

void BackgroundItemThumbnailPresenter::onFavouriteClicked()
{
    // The star is not set here: it follows when the record emits favouriteChanged.
    if (m_item && m_controller)
        m_controller->switchFavourite(m_item);
}

void BackgroundItemThumbnailPresenter::updateThumbnail()
{
    if (m_item && m_thumbnail)
        m_thumbnail->setThumbnail(m_item->thumbnail());
}

void BackgroundItemThumbnailPresenter::updateMediaType()
{
    // Anything but a video background yields an empty path, which takes away the mark left by the
    // previous entry.
    bool const video =
        m_item && m_item->type() == ItemType::Background && m_info && m_info->mediaType() == MediaType::Video;
    if (m_thumbnail)
        m_thumbnail->setTypeIcon(video ? videoMark : QString());
}

void BackgroundItemThumbnailPresenter::updateRemovable()
{
    // An entry without a record gets no remove button, and one left from the previous entry is
    // dropped.
    if (m_thumbnail)
        m_thumbnail->setRemovable(m_info && m_info->isRemovable());
}

void BackgroundItemThumbnailPresenter::updateFavouriteVisible()
{
    if (m_thumbnail)
        m_thumbnail->setFavouriteVisible(m_info && m_info->canBeFavourite());
}

void BackgroundItemThumbnailPresenter::updateFavouriteState()
{
    // Without a record there is nothing to read, and updateFavouriteVisible() has already taken
    // the star away.
    if (m_info && m_thumbnail)
        m_thumbnail->setFavourite(m_info->isFavourite());
}

void BackgroundItemThumbnailPresenter::updateSelectedState()
{
    if (m_item && m_thumbnail)
        m_thumbnail->setSelected(m_item->isSelected());
}

} // namespace ui::tools::virtual_background::backgrounds

#include "moc_background_item_thumbnail_presenter.cpp"
