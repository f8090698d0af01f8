/*
 * Turns tab selection and one flag, insideAlbum, into the state that the host shows. Clicks arrive
 * from the base class through the event overrides, while the host drives the bar through the
 * moveIn methods. Both routes keep the flag and the look of the albums button in step through
 * showAlbumTabState(). The queries store no answers of their own but compare selectedTab() with
 * the ids kept from addTab(), so those ids must be set before a selection is handled.
 */
#include "ui/tools/gallery/gallery_tab_bar.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/tabs/tab_button.h"
#include "ui/tools/gallery/panel_icons.h"

#include <QSize>

namespace ui::tools::gallery {

using ui::common::types::DPIX;
using ui::common::types::DPIY;
using ui::controls::tabs::TabButton;

struct GalleryTabBar::Parts
{
    TabButton* albumTab = nullptr;
    int albumTabIndex = -1;
    TabButton* recordingTab = nullptr;
    int recordingTabIndex = -1;
    TabButton* snapshotTab = nullptr;
    int snapshotTabIndex = -1;
    // Survives a click on another tab, which is what lets a return to the albums tab find the
    // album still open.
    bool insideAlbum = false;
    // The last state given to showAlbumTabState(). It starts at 1 because the albums tab is added
    // first and no album is open.
    int albumTabState = 1;
};

namespace {

TabButton* makeGalleryTab(QString const& icon)
{
    auto* const button = new TabButton(icon, Qt::LeftEdge);
    button->setFixedSize(DPIX(36), DPIY(36));
    return button;
}

} // namespace

GalleryTabBar::GalleryTabBar() : d(std::make_unique<Parts>())
{
    registerPanelIcons();
    d->albumTab = makeGalleryTab(QStringLiteral(":images/gallery/albums_back"));
    d->albumTabIndex = addTab(d->albumTab, ui::controls::tabs::TabAlign::TopLeft);
    d->recordingTab = makeGalleryTab(QStringLiteral(":images/gallery/recording"));
    d->recordingTabIndex = addTab(d->recordingTab, ui::controls::tabs::TabAlign::TopLeft);
    d->snapshotTab = makeGalleryTab(QStringLiteral(":images/gallery/snapshot"));
    d->snapshotTabIndex = addTab(d->snapshotTab, ui::controls::tabs::TabAlign::TopLeft);
    setSearchTabButtonSize(QSize(DPIX(36), DPIY(36)));
    // Comes last because tabChangedEvent() compares the new id with albumTabIndex, which has to be
    // filled in by then.
    selectFirstTab();
}

GalleryTabBar::~GalleryTabBar() = default;

bool GalleryTabBar::isAlbumTab() const
{
    return selectedTab() == d->albumTabIndex && !d->insideAlbum;
}

bool GalleryTabBar::isInsideAlbum() const
{
    return selectedTab() == d->albumTabIndex && d->insideAlbum;
}

bool GalleryTabBar::isRecordingTab() const
{
    return selectedTab() == d->recordingTabIndex;
}

bool GalleryTabBar::isSnapshotTab() const
{
    return selectedTab() == d->snapshotTabIndex;
}

int GalleryTabBar::albumTabState() const
{
    return d->albumTabState;
}

// The tab button draws the icon state of its selected id while chosen, so the album tab's selected id is the
// state asked for; state 0 is its look while another tab is chosen.
static void showAlbumTabState(TabButton* tab, int& stored, int state)
{
    stored = state;
    if (state == 0)
        tab->activateState(0);
    else
        tab->setStateIDs(0, state);
}

// Changes the flag and the button's look but not the selected tab.
void GalleryTabBar::moveInAlbumTab()
{
    if (!d->insideAlbum)
        return;
    d->insideAlbum = false;
    showAlbumTabState(d->albumTab, d->albumTabState, 1);
    emit stateChanged();
}

void GalleryTabBar::moveInInsideAlbum()
{
    if (d->insideAlbum)
        return;
    d->insideAlbum = true;
    showAlbumTabState(d->albumTab, d->albumTabState, 2);
    emit stateChanged();
}

void GalleryTabBar::moveInRecordingTab()
{
    // Clearing the flag means that a later return to the albums tab shows the album list in state
    // 1, unlike a user's click on another tab, which leaves the album open.
    d->insideAlbum = false;
    selectTab(d->recordingTabIndex, false);
    showAlbumTabState(d->albumTab, d->albumTabState, 0);
}

void GalleryTabBar::moveInSnapshotTab()
{
    d->insideAlbum = false;
    selectTab(d->snapshotTabIndex, false);
    showAlbumTabState(d->albumTab, d->albumTabState, 0);
}

void GalleryTabBar::deactivateAdditionMode()
{
    emit stateChanged();
}

// With an album open, a click on the recordings and then on the albums tab finds insideAlbum still
// true, so the button gets state 2 again. For other tabs the albums button is left alone.
void GalleryTabBar::tabChangedEvent(int oldId, int newId)
{
    Q_UNUSED(oldId)
    if (newId == d->albumTabIndex)
        showAlbumTabState(d->albumTab, d->albumTabState, d->insideAlbum ? 2 : 1);
    emit stateChanged();
}

void GalleryTabBar::selectedTabClickedEvent(int tabId)
{
    if (tabId != d->albumTabIndex || !d->insideAlbum)
        return;
    d->insideAlbum = false;
    showAlbumTabState(d->albumTab, d->albumTabState, 1);
    emit stateChanged();
}

void GalleryTabBar::searchingBeganEvent()
{
    emit stateChanged();
}

} // namespace ui::tools::gallery

#include "moc_gallery_tab_bar.cpp"
