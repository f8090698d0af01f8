#pragma once

#include "ui/common/app_settings/app_settings_object.h"

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <memory>
#include <optional>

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

    // Where a window of that size stored at the point goes among the screens (their geometries, in order): the point
    // itself when one screen holds the window whole; else the window pushed into the first screen that holds the
    // point, or else into the first one it touches; nothing when it touches none.
    static std::optional<QPoint> placedOnScreens(QPoint const& point, QSize const& size, QList<QRect> const& screens);

    // The stored field of the window's top-left corner in global coordinates.
    static QString const positionField;

    // Escape does not close the window: only the strip window shows and hides it, and its button shows which.
    void reject() override;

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
