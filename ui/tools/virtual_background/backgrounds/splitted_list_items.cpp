/*
 * Splits the library's entries by media type and puts a list into display order. Both functions
 * build new lists of the same shared entries, leave the input untouched and skip empty pointers.
 */
#include "ui/tools/virtual_background/backgrounds/splitted_list_items.h"

#include "ui/tools/virtual_background/backgrounds/i_background_info.h"

#include <algorithm>
#include <vector>

namespace ui::tools::virtual_background::backgrounds {

SplittedListItems splitListItems(ListItems const& items)
{
    SplittedListItems split;
    for (std::shared_ptr<IListItem> const& item : items) {
        if (!item)
            continue;
        // Downloads are sorted out by item type first, so their background info is not needed.
        if (item->type() == ItemType::Download) {
            split.downloads.push_back(item);
            continue;
        }
        std::shared_ptr<IBackgroundInfo> const info = item->backgroundInfo();
        // Without info the media type is unknown, and the entry is left out of all three lists.
        if (!info)
            continue;
        switch (info->mediaType()) {
        case MediaType::None:
        case MediaType::Image:
            split.images.push_back(item);
            break;
        case MediaType::Video:
            split.videos.push_back(item);
            break;
        case MediaType::Unsupported:
            break;
        }
    }
    return split;
}

// Works in two passes: the first finds the two fixed entries, the second collects the rest for
// sorting. "beach", "Transparent", "Alps" comes out as "Transparent", "Alps", "beach".
ListItems sortListItems(ListItems const& items)
{
    std::shared_ptr<IListItem> noBackground;
    std::shared_ptr<IListItem> transparent;
    for (std::shared_ptr<IListItem> const& item : items) {
        // Both are found, so the remaining entries need no look.
        if (noBackground && transparent)
            break;
        std::shared_ptr<IBackgroundInfo> const info = item ? item->backgroundInfo() : nullptr;
        if (!info)
            continue;
        if (info->kind() == BackgroundKind::NoBackground)
            noBackground = item;
        else if (info->kind() == BackgroundKind::Transparent)
            transparent = item;
    }
    std::vector<std::shared_ptr<IListItem>> others;
    others.reserve(items.size());
    for (std::shared_ptr<IListItem> const& item : items) {
        // Compares pointers, not kinds: a further entry of a fixed kind stays in the list and is
        // sorted by name.
        if (item && item != noBackground && item != transparent)
            others.push_back(item);
    }
    std::sort(others.begin(), others.end(),
              [](std::shared_ptr<IListItem> const& a, std::shared_ptr<IListItem> const& b) {
                  // Must stay a strict "less than", because std::sort requires that equal names
                  // compare false both ways.
                  return QString::compare(a->name(), b->name(), Qt::CaseInsensitive) < 0;
              });
    ListItems sorted;
    if (noBackground)
        sorted.push_back(noBackground);
    if (transparent)
        sorted.push_back(transparent);
    sorted.insert(sorted.end(), others.begin(), others.end());
    return sorted;
}

} // namespace ui::tools::virtual_background::backgrounds
