#pragma once

#include "ui/tools/virtual_background/backgrounds/i_list_item.h"

namespace ui::tools::virtual_background::backgrounds {

// The library's entries as the selection tab shows them: still images (with the two fixed entries, whose media
// type is None), videos and the offered downloads.
struct SplittedListItems
{
    ListItems images;
    ListItems videos;
    ListItems downloads;
};

// Sorts each entry into its list, keeping the given order within each; a background of an unsupported type goes
// nowhere.
SplittedListItems splitListItems(ListItems const& items);

// The entries in display order: "No Background", then "Transparent" (each when present), then the others by name
// regardless of case (code units after case folding, not the locale, and no numbers read: "Image10" comes before
// "Image2"). Names equal regardless of case come in no defined order. Every entry must be a background entry.
ListItems sortListItems(ListItems const& items);

} // namespace ui::tools::virtual_background::backgrounds
