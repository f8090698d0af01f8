#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::tools::virtual_background {

class BackgroundPreview;

// The compact "Replace Background" section of the tools column: its header's switch turns background replacement of
// the selected layer on and off, and while it is on the section holds a card of the layer's background, whose click
// selects the virtual-background tool (and with it the full panel). The content exists exactly while the layer's
// replacement is on, as the engine reports it. Interface thread only; the facades are not owned and outlive it.
class ExpandablePanel : public QWidget
{
public:
    explicit ExpandablePanel(core::facade::Facades* core, QWidget* parent = nullptr);
    ~ExpandablePanel() override;

    // The card while the section has its content, else null.
    BackgroundPreview* preview() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::virtual_background
