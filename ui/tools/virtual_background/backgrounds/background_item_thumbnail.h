#pragma once

#include <QWidget>

#include <memory>

class QPixmap;

namespace ui::tools::virtual_background::backgrounds {

// The thumbnail of a background the user can pick: the picture in rounded corners, an accent frame while the mouse
// is over it or while it is the selected one, and three optional marks over the picture: the media type at the top
// left, the favourite star at the top right (shown under the mouse, or always for a favourite) and the remove
// button at the bottom right (shown only under the mouse). It changes nothing itself: every click is a signal.
class BackgroundItemThumbnail : public QWidget
{
    Q_OBJECT

public:
    explicit BackgroundItemThumbnail(QWidget* parent = nullptr);
    ~BackgroundItemThumbnail() override;

    // Drawn as it is, from the top-left corner, not scaled.
    void setThumbnail(QPixmap const& pixmap);
    QPixmap thumbnail() const;
    void setRemovable(bool removable);
    bool isRemovable() const;
    void setFavouriteVisible(bool visible);
    bool isFavouriteVisible() const;
    void setFavourite(bool favourite);
    bool isFavourite() const;
    void setSelected(bool selected);
    bool isSelected() const;
    // A theme icon; an empty path removes the mark.
    void setTypeIcon(QString const& path);
    QString typeIcon() const;
    // Whether the accent frame is drawn now.
    bool isFramed() const;

signals:
    void clicked();
    // Queued: the remove button's click has been handled before a receiver can delete this widget.
    void removeClicked();
    void favouriteClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::virtual_background::backgrounds
