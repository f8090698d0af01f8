#pragma once

#include <memory>

namespace ui::tools::virtual_background::backgrounds {

class IListItem;

// What the user does to an entry of the background library: a click picks it (or starts or cancels its download),
// the star marks it a favourite or no longer, the remove button deletes one of the user's backgrounds.
class IListController
{
public:
    virtual ~IListController() = default;

    virtual void clicked(std::shared_ptr<IListItem> const& item) = 0;
    virtual void switchFavourite(std::shared_ptr<IListItem> const& item) = 0;
    virtual void remove(std::shared_ptr<IListItem> const& item) = 0;
};

} // namespace ui::tools::virtual_background::backgrounds
