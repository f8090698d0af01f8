#pragma once

#include <QObject>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::tools::virtual_background {

class IBackgroundPreviewView;

// Keeps a background card up to date with the virtual background of one layer: "No Background" with its picture in
// the blur mode; in the replace mode the library's name for the background file ("Transparent" without a file, or
// for a file the library does not know) and the file's thumbnail, which fills in once it is made. A click on the
// card selects the virtual-background tool. Interface thread only; neither the facades nor the view are owned, and
// both outlive the presenter.
class BackgroundPreviewPresenter : public QObject
{
    Q_OBJECT

public:
    BackgroundPreviewPresenter(core::facade::Facades* core, IBackgroundPreviewView* view);
    ~BackgroundPreviewPresenter() override;

    // Follows the layer (the Layers facade's ID); 0 leaves the card as it is. The layer already followed changes
    // nothing.
    void setLayer(int layerId);

public slots:
    void selectVirtualBackgroundTool();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::virtual_background
