#pragma once

#include "ui/common/app_settings/app_settings_object.h"

#include <QDialog>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::dialogs::video_overlay {

class LiveWidget;
class OverlayToolbar;
class RenderSettings;

// The small frameless window of Overlay Mode that stays above the others and shows, at 420 by 260 design points, the
// live picture, one scene or one camera, oval or rectangular, optionally without the person's background. Its tool
// bar shows while the pointer is over it or its source list is open. It is dragged by any point of its surface and
// keeps its position in its settings object, which the strip window binds as its child "live_window".
//
// Built hidden; the strip window shows and hides it.
class LiveWindow : public QDialog, public ui::common::AppSettingsObject
{
public:
    explicit LiveWindow(core::facade::Facades* facades);
    ~LiveWindow() override;

    void showTools();
    void hideTools();
    void toggleTools();
    void setHighlightingEnabled(bool enabled);

    RenderSettings* renderSettings() const;
    LiveWidget* liveWidget() const;
    OverlayToolbar* toolbar() const;

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

    // The stored field of the window's top-left corner in global coordinates.
    static QString const positionField;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::video_overlay
