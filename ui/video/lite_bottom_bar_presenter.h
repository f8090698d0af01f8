#pragma once

#include <QString>

namespace core::facade {
class Facades;
}

namespace ui::video {

class ILiteBottomBar;

// The logic of the lite bottom bar: which microphones the menu offers, and adding a chosen one to the audio mix or
// taking it out.
class LiteBottomBarPresenter
{
public:
    LiteBottomBarPresenter(ILiteBottomBar* view, core::facade::Facades* core);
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
