#pragma once

#include "ui/common/app_settings/app_settings_object.h"

#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
class Gallery;
} // namespace core::facade

namespace ui::tools {

namespace gallery {
class AddNewAlbumPanel;
class Album;
class GalleryTabBar;
class MediaManager;
class MediaPreviewList;
} // namespace gallery

// The media gallery's tool panel: the tab bar over one page at a time, the album list, the search results, every
// recording, every snapshot, the new-album form, and one page per album, all over one media manager. The tab bar's
// state picks the page and tells the manager which list to present; pages slide in over 300 ms.
//
// Files picked with the add button of an album page go into the album that was opened last; the dialog starts in,
// and remembers, the folder of media files the sources menu shares. The manager's "don't ask again" choices are
// kept in its settings object, linked under "gallery_media_manager" of the panel's own.
//
// Interface thread only. The gallery facade outlives the panel.
class GalleryMainWidget : public QWidget, public ui::common::AppSettingsObject
{
    Q_OBJECT

public:
    // Page ids of the stack; album pages follow from firstAlbumPage on, in the order the albums came.
    enum Page : int
    {
        albumListPage = 0,
        searchPage = 1,
        recordingsPage = 2,
        snapshotsPage = 3,
        albumFormPage = 4,
        firstAlbumPage = 5,
    };

    // Over the facades' gallery. Without facades (or a gallery) the panel stays empty: it has no manager, no tab
    // bar and no pages, stores nothing, and its accessors answer null.
    GalleryMainWidget(core::facade::Facades* facades, QWidget* parent = nullptr);
    GalleryMainWidget(core::facade::Gallery* gallery, QWidget* parent = nullptr);
    ~GalleryMainWidget() override;

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

    // The id of the page shown, or being slid in, and that page.
    int currentPage() const;
    QWidget* currentPageWidget() const;
    // The page of that album; null when there is none.
    gallery::Album* albumPage(QString const& name) const;
    gallery::Album* fixedPage(Page page) const;
    // The album opened last from the list; files added with an album page's button go there.
    QString openedAlbum() const;

    gallery::MediaManager* mediaManager() const;
    gallery::GalleryTabBar* tabBar() const;
    gallery::MediaPreviewList* albumList() const;
    gallery::AddNewAlbumPanel* albumForm() const;

signals:
    // Files were added to an album: the tool panel's frame may call for attention.
    void notify();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// Makes the gallery panel for the tool panels' factory, bound to its settings under "ui_root" and loaded; it saves
// itself when it goes.
QWidget* makeGalleryMainWidget(core::facade::Facades* facades);

} // namespace ui::tools
