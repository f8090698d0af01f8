#pragma once

#include "libcore/video/transition/type.h"
#include "ui/common/dialog_widget.h"

#include <chrono>
#include <memory>

namespace core::facade {
class Scenes;
}

namespace ui::dialogs::trans {

// The choice of a transition type and its length ("Speed"), with an animated preview of the type. The dialog keeps
// the picks to itself: the opener reads transitionType() and duration() after an accepted showDialog() and writes
// them where they belong.
class Dialog : public ui::common::DialogWidget
{
    Q_OBJECT

public:
    Dialog();
    ~Dialog() override;

    void setHeader(QString const& header);
    void setTransitionType(core::video::transition::Type type);
    core::video::transition::Type transitionType() const;
    // The preview keeps its own speed.
    void setDuration(std::chrono::milliseconds const& duration);
    std::chrono::milliseconds duration();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// Shows the dialog for the scenes' transition (the one every cut of the scenes uses) under the header "Select
// transition type", and writes the type and speed back through the facade when the user accepts. False when
// cancelled or without the facade.
bool editTransition(core::facade::Scenes* scenes);

} // namespace ui::dialogs::trans
