#pragma once

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::tools::lower_third {

class ILowerThirdView;

// The titles panel's presenter over one lower third object (by the Objects facade's ID): it lists the object's
// titles in the object's order, follows titles added and removed and the object leaving its scene, and carries the
// panel's requests to the facade. The view learns of a new title only from the facade's report, never from its own
// request. Without facades, or once the object is gone, the view is told nothing and requests do nothing. UI thread
// only.
class LowerThirdPresenter
{
public:
    LowerThirdPresenter(ILowerThirdView* view, core::facade::Facades* core, int objectId);
    ~LowerThirdPresenter();

    // Lists the titles there are and starts following the object; once, after the view is ready for them.
    void init();

    void stopEdit();
    void createLowerThird();
    void showHideNextLowerThird();
    // The scene whose fold states the panel reads and writes now: the global scene while the selection lies in the
    // global box's picture-in-picture mode, else the live scene; -1 for none.
    int stateScene() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::lower_third
