#pragma once

namespace ui::containers::scrolling {

// Knows where a paged area's content has its page boundaries.
class IPageScrollable
{
public:
    virtual ~IPageScrollable() = default;
    // The viewed position one page back or on from pos; viewLength is the area's width.
    virtual int moveLeft(int pos, int viewLength) const = 0;
    virtual int moveRight(int pos, int viewLength) const = 0;
};

} // namespace ui::containers::scrolling
