#pragma once

#include "ui/settings/view_widget.h"

#include <memory>

namespace core::facade {
class Sources;
}
namespace ui::settings::tab_bar {
class Header;
}

namespace ui::settings::view {

// The IP camera tab: the stored cameras' list, and the editor that slides in over it to add a camera or change
// one. A change is stored when the editor's Add or Done is clicked; Cancel and the header's Back close the editor
// and store nothing (a second Back leaves the tab). Changing a camera keeps its crop.
class IpCamera : public ui::settings::ViewWidget
{
    Q_OBJECT

public:
    IpCamera(ui::settings::tab_bar::Header* header, core::facade::Sources* sources, QWidget* parent = nullptr);
    ~IpCamera() override;

    // Whether the editor is open; for tests and the window's own checks.
    bool isEditorOpen() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view
