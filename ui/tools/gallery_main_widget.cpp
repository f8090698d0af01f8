/*
 * Joins the tab bar, the media manager and a stack of pages into the gallery. The bar's state
 * decides the page: the manager is given a type filter and an album, then the matching page slides
 * in. Album changes flow the other way: the manager reports an album added, removed or renamed,
 * and only then do its page, its tile and the opened name follow. Without a gallery no Impl is
 * made, and the public methods fall back to null, empty or neutral results.
 */
#include "ui/tools/gallery_main_widget.h"

#include "core/facade/facades.h"
#include "core/facade/gallery.h"
#include "ui/controls/stacked_widget.h"
#include "ui/helpers/file_dialog.h"
#include "ui/helpers/file_filters.h"
#include "ui/tools/gallery/add_new_album_panel.h"
#include "ui/tools/gallery/album.h"
#include "ui/tools/gallery/gallery_tab_bar.h"
#include "ui/tools/gallery/media_manager.h"
#include "ui/tools/gallery/media_preview_list.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMap>
#include <QVBoxLayout>

namespace ui::tools {

using gallery::AddNewAlbumPanel;
using gallery::Album;
using gallery::AlbumContextType;
using gallery::GalleryTabBar;
using gallery::MediaManager;
using gallery::MediaPreviewList;

namespace {

// How long a page takes to slide in.
int const galleryPageSlideMs = 300;

// Loading and saving have to use the same key, or the saved manager's ID would not be found again.
QString const mediaManagerField = QStringLiteral("gallery_media_manager");

} // namespace

class GalleryMainWidget::Impl : public QObject
{
public:
    Impl(GalleryMainWidget* owner, core::facade::Gallery* gallery)
        : owner(owner), gallery(gallery), manager(std::make_unique<MediaManager>(gallery)), tabBar(new GalleryTabBar()),
          form(new AddNewAlbumPanel()), list(new MediaPreviewList(manager.get())),
          stack(new ui::controls::StackedWidget(Qt::Horizontal, owner))
    {
        for (Page const page : {searchPage, recordingsPage, snapshotsPage}) {
            auto* const album = new Album(manager.get());
            // addFiles() puts files into the opened album, and these pages do not stand for one.
            album->setEnabledAddingButton(false);
            fixedPages[page] = album;
        }
        stack->addWidget(albumListPage, list);
        stack->addWidget(searchPage, fixedPages[searchPage]);
        stack->addWidget(recordingsPage, fixedPages[recordingsPage]);
        stack->addWidget(snapshotsPage, fixedPages[snapshotsPage]);
        stack->addWidget(albumFormPage, form);
        // Covers the albums the manager already knows; later ones come through albumAdded,
        // connected below.
        for (QString const& name : manager->albums())
            addAlbum(name);
        stack->setCurrentId(albumListPage);

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        tabBar->setParent(owner);
        layout->addWidget(tabBar);
        layout->addWidget(stack, 1);

        connect(tabBar, &GalleryTabBar::stateChanged, this, &Impl::showPageOfState);
        connect(tabBar, &GalleryTabBar::searchingTextChanged, this, &Impl::searchTextChanged);
        connect(tabBar, &GalleryTabBar::searchingFinished, this, &Impl::searchFinished);

        connect(list, &MediaPreviewList::albumClicked, this, &Impl::openAlbum);
        // Only passes the request on: the page and the tile stay until the manager answers with
        // albumRemoved.
        connect(list, &MediaPreviewList::albumRequestDeleting, manager.get(), &MediaManager::removeAlbum);
        connect(list, &MediaPreviewList::albumRequestCreating, this, [this] { showPage(albumFormPage); });

        // The new album may have taken the name being typed in the form, so that name is checked
        // again.
        connect(manager.get(), &MediaManager::albumAdded, this, [this](QString const& name) {
            addAlbum(name);
            checkTypedName();
        });
        connect(manager.get(), &MediaManager::albumRemoved, this, &Impl::removeAlbum);
        connect(manager.get(), &MediaManager::albumRenamed, this, &Impl::renameAlbum);
        connect(manager.get(), &MediaManager::requestAddFiles, this, &Impl::addFiles);
        connect(manager.get(), &MediaManager::filesAdded, owner, [owner] { emit owner->notify(); });

        connect(form, &AddNewAlbumPanel::typedNewAlbumName, this, &Impl::checkTypedName);
        connect(form, &AddNewAlbumPanel::requestCreateNewAlbum, this, &Impl::createAlbum);
        // The form does not switch pages itself. It leaves that to the tab bar, whose stateChanged
        // leads to showPageOfState().
        connect(form, &AddNewAlbumPanel::requestToClose, tabBar, &GalleryTabBar::deactivateAdditionMode);

        retranslate();
    }

    ~Impl() override
    {
        // The pages' tiles read the manager: they go before it.
        delete stack;
    }

    // Runs at construction and again on a language change. Single albums' pages carry the albums'
    // own names, so only the fixed titles are set.
    void retranslate()
    {
        fixedPages[recordingsPage]->setName(QCoreApplication::translate("GalleryTab", "My Recordings").toUpper());
        fixedPages[snapshotsPage]->setName(QCoreApplication::translate("GalleryTab", "My Snapshots").toUpper());
        fixedPages[searchPage]->setName(QCoreApplication::translate("Mix", "Search results"));
        list->setTitle(QCoreApplication::translate("GalleryTab", "Albums").toUpper());
    }

    void showPage(int id)
    {
        // Asking for the page already shown does not start another slide.
        if (stack->currentId() != id)
            stack->setCurrentId(id, galleryPageSlideMs);
    }

    // The page the tab bar's state asks for, with the list the manager presents on it.
    void showPageOfState()
    {
        // A state outside these four branches leaves the page as it is.
        if (tabBar->isAlbumTab()) {
            if (tabBar->searchModeIsActivated()) {
                // Search, recordings and snapshots all pass an empty album name and differ in the
                // type filter. The manager gets both before the page is shown, so the page slides
                // in with its own list.
                manager->setTypeFilter(AlbumContextType::Mixed);
                manager->setCurrentAlbum(QString(), 0);
                showPage(searchPage);
            } else {
                showPage(albumListPage);
            }
        } else if (tabBar->isInsideAlbum()) {
            // value() gives null for a name with no page.
            Album* const page = albumPages.value(opened);
            if (!page) {
                // The album went while the bar still had it open.
                tabBar->moveInAlbumTab();
                return;
            }
            manager->setTypeFilter(AlbumContextType::Mixed);
            manager->setCurrentAlbum(opened, 0);
            showPage(stack->idOf(page));
        } else if (tabBar->isRecordingTab()) {
            manager->setTypeFilter(AlbumContextType::Recordings);
            manager->setCurrentAlbum(QString(), 0);
            showPage(recordingsPage);
        } else if (tabBar->isSnapshotTab()) {
            manager->setTypeFilter(AlbumContextType::Snapshots);
            manager->setCurrentAlbum(QString(), 0);
            showPage(snapshotsPage);
        }
    }

    void searchTextChanged(QString const& text)
    {
        manager->setNameFilter(text);
        // On the album tab the text can decide between the album list and the search page; on
        // other tabs only the filter changes.
        if (tabBar->isAlbumTab())
            showPageOfState();
    }

    void searchFinished()
    {
        // Cleared before the page is chosen, so that the next list is not still narrowed by the
        // old text.
        manager->setNameFilter(QString());
        showPageOfState();
    }

    void openAlbum(QString const& name)
    {
        // Set before the bar moves, because showPageOfState() looks the page up by this name and
        // would otherwise find the album opened before.
        opened = name;
        tabBar->moveInInsideAlbum();
    }

    void addAlbum(QString const& name)
    {
        // An album reported twice keeps its first page. The list itself does not check for a tile
        // of the same name, so this also prevents a second tile.
        if (albumPages.contains(name))
            return;
        bool const builtIn = manager->albumIsSystem(name);
        auto* const page = new Album(manager.get());
        page->setName(name);
        page->setEnabledAddingButton(!builtIn);
        // The fixed pages hold the ids below firstAlbumPage, so the next free id is an album's.
        stack->addWidget(stack->nextFreeId(), page);
        albumPages.insert(name, page);
        if (builtIn)
            list->addSystemAlbumPreview(name);
        else
            list->addAlbumPreview(name);
    }

    void removeAlbum(QString const& name)
    {
        list->removeAlbumPreview(name);
        Album* const page = albumPages.take(name);
        if (page) {
            // The stack leaves the page before it is deleted, and without a slide, which would
            // still need the page on screen.
            if (stack->currentWidget() == page)
                stack->setCurrentId(albumListPage);
            stack->deleteWidget(page);
        }
        if (name == opened) {
            // Forgotten before the bar moves, so that nothing run by the move finds the removed
            // album as opened.
            opened.clear();
            tabBar->moveInAlbumTab();
        }
        // The removal may have freed the name typed in the form.
        checkTypedName();
    }

    void renameAlbum(QString const& oldName, QString const& newName)
    {
        list->renameAlbum(oldName, newName);
        // The page keeps its place in the stack and only its key changes: after "Trip" becomes
        // "Holiday", an open page stays open and is found under "Holiday".
        if (Album* const page = albumPages.take(oldName)) {
            page->setName(newName);
            albumPages.insert(newName, page);
        }
        if (opened == oldName)
            opened = newName;
        checkTypedName();
    }

    // Called on typing and after each album added, removed or renamed, since any of these can
    // change the answer for the same text.
    void checkTypedName() { form->allowedAlbumName(gallery->canAddAlbum(form->currentTypedName())); }

    void createAlbum(QString const& name)
    {
        // Asked again at the moment of creation. A refused name creates nothing, but the form is
        // closed all the same.
        if (gallery->canAddAlbum(name))
            gallery->addAlbum(name);
        tabBar->deactivateAdditionMode();
    }

    void addFiles()
    {
        QStringList const paths =
            ui::helpers::openFilesDialog(ui::helpers::FileKind::Media, ui::helpers::openMediaFilesFilter(), owner);
        // An empty choice adds nothing. The album is read after the dialog returns, so the files
        // go to the one opened at that moment.
        if (!paths.isEmpty())
            gallery->addMediaFiles(opened, paths);
    }

    GalleryMainWidget* const owner;
    core::facade::Gallery* const gallery;
    // Declared before list, whose constructor takes it: members are initialised in the order of
    // declaration.
    std::unique_ptr<MediaManager> const manager;
    GalleryTabBar* const tabBar;
    AddNewAlbumPanel* const form;
    MediaPreviewList* const list;
    ui::controls::StackedWidget* const stack;
    QMap<int, Album*> fixedPages;
    // Keyed by the album's current name; the stack owns the pages.
    QMap<QString, Album*> albumPages;
    // The album opened last. It is kept when the user goes to another tab, follows a rename and is
    // cleared on removal.
    QString opened;
};

// Null facades become a null gallery, which the other constructor accepts by leaving d empty.
GalleryMainWidget::GalleryMainWidget(core::facade::Facades* facades, QWidget* parent)
    : GalleryMainWidget(facades ? &facades->gallery() : nullptr, parent)
{}

GalleryMainWidget::GalleryMainWidget(core::facade::Gallery* gallery, QWidget* parent) : QWidget(parent)
{
    if (gallery)
        d = std::make_unique<Impl>(this, gallery);
}

GalleryMainWidget::~GalleryMainWidget()
{
    // Runs in the destructor's body because saveToSettings() needs the Impl, which is destroyed
    // right after it. A widget with a negative ID is not saved.
    if (d && ID() >= 0)
        save(true);
}

void GalleryMainWidget::loadFromSettings()
{
    if (d)
        d->manager->load(getObjectID(mediaManagerField));
}

bool GalleryMainWidget::saveToSettings(bool full)
{
    // With nothing to save, the call counts as a success.
    if (!d)
        return true;
    // The manager is saved first and its ID stored second; if the first step fails, the stored ID
    // is left alone.
    return d->manager->save(full) && setObjectID(mediaManagerField, d->manager->ID(), false);
}

int GalleryMainWidget::currentPage() const
{
    return d ? d->stack->currentId() : -1;
}

QWidget* GalleryMainWidget::currentPageWidget() const
{
    return d ? d->stack->currentWidget() : nullptr;
}

gallery::Album* GalleryMainWidget::albumPage(QString const& name) const
{
    return d ? d->albumPages.value(name) : nullptr;
}

gallery::Album* GalleryMainWidget::fixedPage(Page page) const
{
    return d ? d->fixedPages.value(page) : nullptr;
}

QString GalleryMainWidget::openedAlbum() const
{
    return d ? d->opened : QString();
}

gallery::MediaManager* GalleryMainWidget::mediaManager() const
{
    return d ? d->manager.get() : nullptr;
}

gallery::GalleryTabBar* GalleryMainWidget::tabBar() const
{
    return d ? d->tabBar : nullptr;
}

gallery::MediaPreviewList* GalleryMainWidget::albumList() const
{
    return d ? d->list : nullptr;
}

gallery::AddNewAlbumPanel* GalleryMainWidget::albumForm() const
{
    return d ? d->form : nullptr;
}

void GalleryMainWidget::changeEvent(QEvent* event)
{
    // d is null when the widget was built without a gallery.
    if (d && event->type() == QEvent::LanguageChange)
        d->retranslate();
    QWidget::changeEvent(event);
}

// The widget has no parent, so the caller has to take ownership of it.
QWidget* makeGalleryMainWidget(core::facade::Facades* facades)
{
    auto* const widget = new GalleryMainWidget(facades);
    widget->initFromUIRoot(QStringLiteral("gallery_main_widget"));
    return widget;
}

} // namespace ui::tools

#include "moc_gallery_main_widget.cpp"
