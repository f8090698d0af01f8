#pragma once

#include <QWidget>

#include <memory>

class QPixmap;

namespace ui::tools::virtual_background::backgrounds {

// The thumbnail of a background the web service offers: the picture in rounded corners, blurred while the mouse is
// over it, a video mark at the top left, and the download icon over it (the download arrow under the mouse; while a
// download runs, its progress ring and the cancel mark). A click anywhere on it is the one signal.
class DownloadItemThumbnail : public QWidget
{
    Q_OBJECT

public:
    explicit DownloadItemThumbnail(QWidget* parent = nullptr);
    ~DownloadItemThumbnail() override;

    void setThumbnail(QPixmap const& pixmap);
    QPixmap thumbnail() const;
    void setDownloading(bool downloading);
    bool isDownloading() const;
    // 0 to 1.
    void setProgress(double progress);
    double progress() const;
    // A theme icon; an empty path hides the mark.
    void setTypeIcon(QString const& path);
    QString typeIcon() const;
    bool isBlurred() const;

signals:
    void clicked();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class ThumbnailWidget;
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::virtual_background::backgrounds
