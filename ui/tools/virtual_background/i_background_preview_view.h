#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

namespace ui::tools::virtual_background {

// What shows the background a layer uses: its name and its thumbnail, made at the view's size.
class IBackgroundPreviewView
{
public:
    virtual ~IBackgroundPreviewView() = default;

    virtual void setBackgroundName(QString const& name) = 0;
    virtual void setBackgroundThumbnail(QPixmap const& thumbnail) = 0;
    virtual QSize thumbnailSize() const = 0;
};

} // namespace ui::tools::virtual_background
