#pragma once

#include "ui/controls/tabs/searchable_tab_bar.h"

#include <memory>

namespace ui::tools::gallery {

// The gallery's tab bar: three icon tabs (the albums, the recordings, the snapshots) and the search field of its
// base. It keeps which tab is chosen and whether an album is open inside the albums tab, and says so with
// stateChanged(), after which the host reads the queries below and shows the matching page. The albums tab shows
// state 1 over the album list, state 2 (a way back) while an album is open, and 0 once the host moved the bar to
// the recordings or the snapshots. Going from an open album to another tab and back returns to that album; a
// click on the chosen albums tab closes it.
//
// Interface thread only.
class GalleryTabBar : public ui::controls::tabs::SearchableTabBar
{
    Q_OBJECT

public:
    GalleryTabBar();
    ~GalleryTabBar() override;

    // The albums tab is chosen and no album is open.
    bool isAlbumTab() const;
    // The albums tab is chosen and an album is open.
    bool isInsideAlbum() const;
    bool isRecordingTab() const;
    bool isSnapshotTab() const;
    // The albums tab's visual state: 0, 1 or 2 as above.
    int albumTabState() const;

    // Closes an open album (nothing when none is open).
    void moveInAlbumTab();
    // Opens an album (nothing when one is open already).
    void moveInInsideAlbum();
    // Chooses that tab without a changedTab() of the base; stateChanged() only when it was not chosen before. An
    // open album is closed.
    void moveInRecordingTab();
    void moveInSnapshotTab();
    // Only stateChanged(): the host leaves the album form for the page of the present state.
    void deactivateAdditionMode();

signals:
    void stateChanged();

protected:
    void tabChangedEvent(int oldId, int newId) override;
    void selectedTabClickedEvent(int tabId) override;
    void searchingBeganEvent() override;

private:
    struct Parts;
    std::unique_ptr<Parts> d;
};

} // namespace ui::tools::gallery
