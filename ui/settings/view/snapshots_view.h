#pragma once

#include "ui/settings/view_widget.h"

#include <memory>

namespace core::facade {
class Settings;
}
namespace ui::settings::tab_bar {
class Header;
}
namespace ui::settings::view::common {
class OutputFilesSection;
}
namespace ui::controls {
class ComboBox;
}

namespace ui::settings::view {

// The Snapshots tab: the folder snapshots are saved to, the folders that get a copy, the file name pattern and the
// shutter delay (none, 3 or 5 seconds). Every control stores at once.
class Snapshots : public ui::settings::ViewWidget
{
    Q_OBJECT

public:
    Snapshots(ui::settings::tab_bar::Header* header, core::facade::Settings* settings, QWidget* parent = nullptr);
    ~Snapshots() override;

    // For tests and the pictures.
    common::OutputFilesSection* filesSection() const;
    ui::controls::ComboBox* delayList() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view
