#pragma once

#include "ui/containers/scrolling/i_page_scrollable.h"

namespace ui::containers::scrolling {

// Pages through a row of equally long elements, one element at a time: from inside an element back to its start or
// on to the next one's, from a boundary one whole element further.
class AbstractPageFixedElementContainer : public IPageScrollable
{
public:
    int moveLeft(int pos, int viewLength) const override;
    int moveRight(int pos, int viewLength) const override;

    // From one element's start to the next: the element's length plus the spacing.
    virtual int elementLength() const = 0;
};

} // namespace ui::containers::scrolling
