#pragma once

#include "ui/tools/virtual_background/backgrounds/item_thumbnail_presenter.h"

namespace ui::tools::virtual_background::backgrounds {

class DownloadItemThumbnail;
class IDownloadInfo;

// Shows a downloadable entry in a DownloadItemThumbnail: its picture, whether its download runs and how far it
// got; a click (to start or to cancel the download) goes to the controller. Changes reach the widget a turn of the
// event loop later.
class DownloadItemThumbnailPresenter : public ItemThumbnailPresenter
{
    Q_OBJECT

public:
    explicit DownloadItemThumbnailPresenter(std::shared_ptr<IListController> controller);
    ~DownloadItemThumbnailPresenter() override;

    // Refuses an empty item and a background entry while keeping the one shown.
    bool setItem(std::shared_ptr<IListItem> const& item) override;
    std::shared_ptr<IListItem> item() const override;
    DownloadItemThumbnail* thumbnail() const;

public slots:
    void updateThumbnail();
    void updateDownloadingState();
    void updateProgress();

private:
    void unbind();

    std::shared_ptr<IListController> const m_controller;
    // Guarded: the view the widget was placed in may delete it while someone still holds the presenter.
    QPointer<DownloadItemThumbnail> const m_thumbnail;
    std::shared_ptr<IListItem> m_item;
    std::shared_ptr<IDownloadInfo> m_info;
};

} // namespace ui::tools::virtual_background::backgrounds
