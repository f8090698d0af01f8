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

// The Recordings tab: the folder recordings are saved to, the folders that get a copy, the file name pattern and
// the format, MP4 or GIF, with the encoder's bitrates (off while GIF is chosen). Every control stores at once.
class Recordings : public ui::settings::ViewWidget
{
    Q_OBJECT

public:
    Recordings(ui::settings::tab_bar::Header* header, core::facade::Settings* settings, QWidget* parent = nullptr);
    ~Recordings() override;

    // For tests and the pictures.
    common::OutputFilesSection* filesSection() const;
    ui::controls::ComboBox* formatList() const;
    QWidget* encoderBlock() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view
