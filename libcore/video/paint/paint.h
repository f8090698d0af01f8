#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/mouse/handler.h"

#include <QObject>

#include <memory>

class QImage;
class QPainter;
class QRectF;
class QSize;

namespace core::video::paint {

class PaintToolSettings;

// The drawing of one box: a transparent picture the user draws pen strokes into on the preview (UI thread),
// painted over every composed frame of the box (video thread).
class Paint : public QObject, public mouse::Handler, public AppSettingsObject
{
    Q_OBJECT

public:
    // The tool settings are not owned and must outlive the drawing.
    explicit Paint(PaintToolSettings* toolSettings);
    ~Paint() override;

    // Removes the drawing; a stroke in progress is left alone.
    void clear();
    // A change is stored at once and signalled.
    void setVisible(bool visible);
    bool isVisible() const;
    // A deep copy of the drawing as it stands.
    QImage copyBuffer() const;

    // Paints the drawing over a composed frame, the drawing first brought to `size` (video thread).
    void overlay(QImage* image, QSize const& size);
    void drawForUser(QPainter* painter, QRectF const& previewRect);

    misc::CursorShape cursorShape() const override;
    bool mouseMoveEvent(QPointF const& point, QFlags<Qt::KeyboardModifier> modifiers) override;
    bool mouseLeftButtonPressEvent(QPointF const& point) override;
    void mouseLeftButtonReleaseEvent(QPointF const& point) override;

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

signals:
    void visibleChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::paint
