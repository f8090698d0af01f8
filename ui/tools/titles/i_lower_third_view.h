#pragma once

namespace ui::tools::lower_third {

// What the titles panel's presenter tells its view: a title of the lower third object to list, one to take out of
// the list, and the object gone from its scene. UI thread only.
class ILowerThirdView
{
public:
    // An editor for the title, directly above the list's "Add a new Title" row.
    virtual void addLowerThird(int titleId) = 0;
    virtual void removeLowerThird(int titleId) = 0;
    // Every editor goes and no further title comes.
    virtual void objectRemoved() = 0;

protected:
    ~ILowerThirdView() = default;
};

} // namespace ui::tools::lower_third
