#pragma once

#include "ui/tools/virtual_background/backgrounds/i_list_item.h"

#include <QPixmap>

#include <memory>

namespace ui::tools::virtual_background::backgrounds {

// The entry of one background or one download: made with the record it wraps, which never changes, with a
// thumbnail that arrives later and the selected mark. Interface thread only.
class ListItem : public IListItem
{
    Q_OBJECT

public:
    explicit ListItem(std::shared_ptr<IBackgroundInfo> background);
    explicit ListItem(std::shared_ptr<IDownloadInfo> download);
    ~ListItem() override;

    ItemType type() const override;
    std::shared_ptr<IBackgroundInfo> backgroundInfo() const override;
    std::shared_ptr<IDownloadInfo> downloadInfo() const override;
    // The record's name; empty without one.
    QString name() const override;
    QPixmap thumbnail() const override;
    bool isSelected() const override;
    // selectionChanged() only when the mark changes.
    void setSelected(bool selected) override;

    // Always announces thumbnailChanged(), also for the same picture.
    void setThumbnail(QPixmap const& thumbnail);

private:
    std::shared_ptr<IBackgroundInfo> const m_background;
    std::shared_ptr<IDownloadInfo> const m_download;
    QPixmap m_thumbnail;
    bool m_selected = false;
};

} // namespace ui::tools::virtual_background::backgrounds
