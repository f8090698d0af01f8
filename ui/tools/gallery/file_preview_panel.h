#pragma once

#include "ui/tools/gallery/media_info.h"

#include <QWidget>

#include <memory>

namespace ui::tools::gallery {

class MediaPreview;
class SharedPreviewContext;

// The grid of the media manager's current list: as many tiles as the manager's window holds (40), placed by a ring
// layout over a virtual grid as tall as the whole list, so that its scroll area scrolls over every file while only
// the tiles near what is painted show files. Each paint moves the manager's window to centre it on the painted
// rows. While thumbnails load, and for the fade after the last one arrived, the panel repaints every 20 ms on the
// gallery's animation clock, and the loading spinner turns with it. A click on a tile opens the file preview
// dialog on the whole list at that file; a tile's delete button asks the manager to remove its file.
//
// Interface thread only. The context, and its manager, outlive the panel.
class FilePreviewPanel : public QWidget
{
    Q_OBJECT

public:
    FilePreviewPanel(SharedPreviewContext* context, QWidget* parent = nullptr);
    ~FilePreviewPanel() override;

    // One column of large tiles or two of small ones.
    void setSizeMode(SizeMode mode);
    SizeMode sizeMode() const;
    // The object is one of this panel's tiles (a drag that starts here).
    bool dropSourceFromHere(QObject const* source) const;

    QVector<MediaPreview*> previews() const;
    // Whether the 20 ms repaint is running.
    bool isRefreshing() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::gallery
