#pragma once

#include "ui/containers/scrolling/scroll_area.h"

namespace ui::containers::scrolling {

class IPageScrollable;

// A horizontal scroll area without a bar: a round arrow slides in at each end while there is content beyond it, and
// a click pages to the previous or next element boundary that the delegate gives, or to the end without one.
class PageScrollArea : public ScrollArea
{
public:
    PageScrollArea();
    ~PageScrollArea() override;

    // Not owned; null pages to the ends.
    void setScrollableDelegate(IPageScrollable* delegate);

protected:
    void viewedPosChanged(int position) override;
    void widgetSetted() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::containers::scrolling
