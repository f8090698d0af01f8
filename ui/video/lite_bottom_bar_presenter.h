#pragma once

#include <QString>

namespace core::facade {
class Facades;
}
namespace core::feature {
class IHiddenFeatures;
}

namespace ui::video {

class ILiteBottomBar;

// The logic of the lite bottom bar: which microphones the menu offers, and adding a chosen one to the audio mix or
// taking it out.
class LiteBottomBarPresenter
{
public:
    // With the hidden features' microphones disabled the view gets no microphone button; without them (null)
    // nothing is disabled.
    LiteBottomBarPresenter(ILiteBottomBar* view, core::facade::Facades* core,
                           core::feature::IHiddenFeatures const* hiddenFeatures);
    ~LiteBottomBarPresenter();

    // Collects the names and opens the menu on the view.
    void activateMicrophonesChoice();
    // Adds the microphone to the mix, or removes it when it is there already.
    void activateMicrophone(QString const& name);

private:
    class Impl;
    Impl* d;
};

} // namespace ui::video
