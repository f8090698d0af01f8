#pragma once

#include "ui/tools/virtual_background/backgrounds/types.h"

#include <QObject>
#include <QPixmap>
#include <QString>

#include <list>
#include <memory>

namespace ui::tools::virtual_background::backgrounds {

class IBackgroundInfo;
class IDownloadInfo;

// One entry of the background library as the lists show it: a background or a download, its name, its thumbnail
// and whether it is the one the selected layer shows. Shared between the collectors, the lists and the thumbnails.
// Interface thread only.
class IListItem : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual ItemType type() const = 0;
    // Empty for a download entry.
    virtual std::shared_ptr<IBackgroundInfo> backgroundInfo() const = 0;
    // Empty for a background entry.
    virtual std::shared_ptr<IDownloadInfo> downloadInfo() const = 0;
    virtual QString name() const = 0;
    virtual QPixmap thumbnail() const = 0;
    virtual bool isSelected() const = 0;
    virtual void setSelected(bool selected) = 0;

signals:
    void contentTypeChanged();
    void thumbnailChanged();
    void selectionChanged();
};

using ListItems = std::list<std::shared_ptr<IListItem>>;

} // namespace ui::tools::virtual_background::backgrounds
