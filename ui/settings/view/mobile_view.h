#pragma once

#include "ui/settings/view_widget.h"

#include <memory>

class QEvent;

namespace core::facade {
class Facades;
}
namespace ui::settings::tab_bar {
class Header;
}

namespace ui::settings::view {

// The Mobile Device tab: the account's phones, from which Connect puts the marked one on the selected layer of the
// current scene, and under them the code a new phone is paired with. It follows the account's device-list changes
// for its whole life, shown or not. Connect without a marked phone or without a selected layer does nothing; once
// the layer took the phone the tab hands back to the selector.
//
// UI thread only; the facades outlive the view.
class Mobile : public ui::settings::ViewWidget
{
    Q_OBJECT

public:
    Mobile(core::facade::Facades* core, ui::settings::tab_bar::Header* header, QWidget* parent = nullptr);
    ~Mobile() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view
