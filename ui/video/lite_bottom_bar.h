#pragma once

#include <QWidget>

namespace core::facade {
class Facades;
}
namespace core::feature {
class IHiddenFeatures;
}

namespace ui::video {

// The thin bar along the bottom of the lite layout: the scenes-panel button and the microphone menu button.
class LiteBottomBar : public QWidget
{
    Q_OBJECT

public:
    // The hidden features go to the presenter; null disables nothing.
    LiteBottomBar(core::facade::Facades* core, core::feature::IHiddenFeatures const* hiddenFeatures,
                  QWidget* parent = nullptr);
    ~LiteBottomBar() override;

    // Turns the scenes-panel button's arrow: up while the panel shows, down while it is hidden.
    void setVisibilityScenePanel(bool shown);

signals:
    // The scenes-panel button was clicked; the host decides and calls setVisibilityScenePanel.
    void changeScenePanelVisibility();

private:
    class Impl;
    Impl* d;
};

} // namespace ui::video
