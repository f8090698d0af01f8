#pragma once

#include <QWidget>

#include <memory>

namespace ui::tools::gallery {

class MediaManager;
class MediaPreview;

// The gallery's album list: a header with its title and the new-album, large-tiles and small-tiles buttons over a
// scrolling flow of album tiles, one per album in the order they were added (two a line with small tiles, one with
// large ones; small at start, and the choice is not kept). The list reports clicks and delete requests by album
// name and the new-album button; the gallery panel adds, removes and renames tiles as the manager reports albums.
//
// Interface thread only. The manager outlives the list.
class MediaPreviewList : public QWidget
{
    Q_OBJECT

public:
    MediaPreviewList(MediaManager* manager, QWidget* parent = nullptr);
    ~MediaPreviewList() override;

    void setTitle(QString const& title);
    // A built-in album's tile: its name cannot be edited and it has no delete button.
    void addSystemAlbumPreview(QString const& albumName);
    // The first tile of that name takes the new one; nothing when no tile has it.
    void renameAlbum(QString const& oldName, QString const& newName);

    // The tiles in order of adding.
    QVector<MediaPreview*> previews() const;
    // 1 while the large tiles show, else 2.
    int itemsPerLine() const;

public slots:
    // A tile for an album of the user's; no check for a tile of that name already there.
    void addAlbumPreview(QString const& albumName);
    // The first tile of that name goes; nothing when no tile has it.
    void removeAlbumPreview(QString const& albumName);

signals:
    void albumClicked(QString name);
    void albumRequestDeleting(QString name);
    void albumRequestCreating();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::gallery
