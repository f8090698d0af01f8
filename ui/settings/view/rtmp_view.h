#pragma once

#include "ui/settings/view_widget.h"

#include <memory>

namespace core::facade {
class Settings;
}
namespace ui::settings::tab_bar {
class Header;
}

namespace ui::settings::view {

namespace rtmp {
class BottomPanel;
}

// The RTMP Streaming tab: the list of custom servers with the broadcast encoder, and the form a server is added or
// edited in, which slides in over the list. The bar under the view holds "Reset to default" (the broadcast encoder
// only) and the button that opens the form or saves it; while a running broadcast locks the server list that
// button is disabled, the rows are dimmed, and an open form returns to the list.
class Rtmp : public ui::settings::ViewWidget
{
    Q_OBJECT

public:
    enum Page
    {
        ListPage = 0,
        FormPage = 1,
    };

    Rtmp(ui::settings::tab_bar::Header* header, rtmp::BottomPanel* panel, core::facade::Settings* settings,
         QWidget* parent = nullptr);
    ~Rtmp() override;

    int currentPage() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view
