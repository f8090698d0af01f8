#include "ui/containers/scrolling/abstract_page_fixed_element_container.h"

namespace ui::containers::scrolling {

// Without a length there are no boundaries to go to: the position stays.
int AbstractPageFixedElementContainer::moveLeft(int pos, int) const
{
    int const length = elementLength();
    if (length <= 0)
        return pos;
    int const inside = pos % length;
    return pos - (inside == 0 ? length : inside);
}

int AbstractPageFixedElementContainer::moveRight(int pos, int) const
{
    int const length = elementLength();
    if (length <= 0)
        return pos;
    return pos + length - pos % length;
}

} // namespace ui::containers::scrolling
