#pragma once

#include <QRect>
#include <QSize>

#include <functional>
#include <memory>
#include <vector>

namespace core::facade {
class Calls;
}

namespace ui::video_call {

// One popup for each incoming call that waits for an answer, placed on the primary screen so that the popups do not
// cover one another; the user's answer goes back to the calls. A second invitation of a caller whose popup is open
// replaces that popup with a new one, placed anew; a withdrawn invitation (the caller gave up, or a minute passed
// unanswered) closes it.
//
// The application makes one while messaging is on and deletes it at shutdown, which closes every popup still open.
//
// UI thread only; the calls' signals come on it.
class IncomingCallsPresenter
{
public:
    // bringToFront raises the program's main window; it runs after an accepted call's popup has closed. The calls
    // must outlive the presenter; a null one opens no popup.
    IncomingCallsPresenter(core::facade::Calls* calls, std::function<void()> bringToFront);
    ~IncomingCallsPresenter();

    IncomingCallsPresenter(IncomingCallsPresenter const&) = delete;
    IncomingCallsPresenter& operator=(IncomingCallsPresenter const&) = delete;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// Where a new popup of the given size goes on the screen's available area, given the open popups' rectangles in the
// order they are looked at, with the gap kept between neighbours: at the centre when no open popup covers it,
// else in the first free place found round the popup that does (left, right, above, below, then on from the
// popups that block those), else at the centre over the others when the area is crowded. A rectangle counts as
// covered when an open popup overlaps at least nine tenths of its width and of its height.
QRect incomingPopupPlace(QRect const& available, std::vector<QRect> const& open, QSize const& size, QSize const& gap);

} // namespace ui::video_call
