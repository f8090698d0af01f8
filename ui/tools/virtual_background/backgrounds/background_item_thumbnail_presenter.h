#pragma once

#include "ui/tools/virtual_background/backgrounds/item_thumbnail_presenter.h"

namespace ui::tools::virtual_background::backgrounds {

class BackgroundItemThumbnail;
class IBackgroundInfo;

// Shows a background entry (a file of the library or one of the two fixed entries) in a BackgroundItemThumbnail
// and hands its clicks to the controller: a click picks it, the star switches its favourite mark, the remove button
// deletes it. Every change of the entry reaches the widget a turn of the event loop later.
class BackgroundItemThumbnailPresenter : public ItemThumbnailPresenter
{
    Q_OBJECT

public:
    explicit BackgroundItemThumbnailPresenter(std::shared_ptr<IListController> controller);
    ~BackgroundItemThumbnailPresenter() override;

    // Refuses a download entry. An empty item unbinds the one shown; the widget keeps its picture.
    bool setItem(std::shared_ptr<IListItem> const& item) override;
    std::shared_ptr<IListItem> item() const override;
    BackgroundItemThumbnail* thumbnail() const;

public slots:
    void onClicked();
    void onRemoveCliked();
    void onFavouriteClicked();
    void updateThumbnail();
    void updateMediaType();
    void updateRemovable();
    void updateFavouriteVisible();
    void updateFavouriteState();
    void updateSelectedState();

private:
    void unbind();

    std::shared_ptr<IListController> const m_controller;
    // Guarded: the view the widget was placed in may delete it while someone still holds the presenter.
    QPointer<BackgroundItemThumbnail> const m_thumbnail;
    std::shared_ptr<IListItem> m_item;
    // The record the item had when it was bound, so that its connections can be cut even after the item changed.
    std::shared_ptr<IBackgroundInfo> m_info;
};

} // namespace ui::tools::virtual_background::backgrounds
