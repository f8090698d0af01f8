#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::dialogs::video_overlay {

class RenderSettings;

namespace view_type {
class PresetSelectionButton;
class PresetSelectionList;
class ViewSwitcher;
} // namespace view_type

// The small bar at the bottom of the Overlay Mode live window: the source button with its list in a balloon, the
// oval or rectangular switch and the background removal box, each changing the render settings and following them
// back. 228 by 58 design points of content inside its own drop shadow.
class OverlayToolbar : public QWidget
{
    Q_OBJECT

public:
    OverlayToolbar(RenderSettings* settings, core::facade::Facades* facades, QWidget* parent = nullptr);
    ~OverlayToolbar() override;

    // The check box alone: neither signals nor the render settings.
    bool backgroundEnabled() const;
    void setBackgroundEnabled(bool enabled);
    // Whether the source list's balloon is open.
    bool isBalloonOpened() const;

    // The parts, for tests that drive them.
    view_type::PresetSelectionButton* sourceButton() const;
    view_type::ViewSwitcher* viewSwitcher() const;
    view_type::PresetSelectionList* sourceList() const;
    QWidget* backgroundCheckBox() const;
    // The room the shadow takes around the bar's content.
    QMargins shadowMargins() const;
    void closeBalloon();

signals:
    void balloonClosed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::video_overlay
