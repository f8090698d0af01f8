#pragma once

#include "libcore/settings/types/resolution.h"
#include "ui/settings/view_widget.h"

#include <QWidget>

#include <memory>

namespace core::facade {
class Settings;
}
namespace ui::settings::tab_bar {
class Header;
}

namespace ui::settings::view {

// The Video tab: the output sizes the live view's quality menu offers, the output frame rate, the warning when a
// layer and its source differ in size (as a whole and per kind of source), the live preview's smoothing and
// back-end, what a preset's movie files do when it is switched, titles switched on with their preset, and turning
// vertical pictures for applications that ask for landscape ones. Every click stores at once.
//
// The frame rate and the size warnings show what was stored when the page was made and change only through the
// page; every other value follows changes made elsewhere.
class Video : public ui::settings::ViewWidget
{
    Q_OBJECT

public:
    // One output size of the list: a box with its width and height. The always-on size is ticked and disabled.
    class Resolution : public QWidget
    {
    public:
        Resolution(core::video::resolution::Type type, core::facade::Settings* settings, QWidget* parent = nullptr);
        ~Resolution() override;

        core::video::resolution::Type type() const;

    private:
        class Impl;
        std::unique_ptr<Impl> d;
    };

    Video(ui::settings::tab_bar::Header* header, core::facade::Settings* settings, QWidget* parent = nullptr);
    ~Video() override;

    // The rows in the order the buttons walk them: 1 to 15, 21, 16, then the four vertical sizes.
    QList<Resolution*> resolutions() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view
