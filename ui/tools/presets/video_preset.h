#pragma once

#include "ui/tools/presets/types.h"
#include "ui/services.h"

#include <QWidget>

namespace core::facade {
class Facades;
}

namespace ui::tools::presets {

// One scene shown as a preset: its header, for a scene edited while another one is live the "Trans" and "Close"
// buttons, and a scrolling list of one row per overlay object over one row per layer. It is the passive view of
// its presenter: it owns the rows and hands what the user does with them on, and never reads the engine itself.
// The scene, named by its collection ID, and the type are fixed for the widget's life; whoever shows it replaces the
// whole widget when they change. The presenter, the header and the rows reach the engine through the facades the
// preset is made with; without them (null) the preset shows no rows and ignores every request.
class VideoPreset : public QWidget
{
    Q_OBJECT

public:
    // The facades are not owned and outlive the preset.
    // The services go to the header's and the layer rows' source menus.
    VideoPreset(core::facade::Facades* core, int sceneId, VideoPresetType type, Services const& services,
                QWidget* parent = nullptr);
    ~VideoPreset() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::tools::presets
