#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/mouse/handler.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <memory>

class QPainter;
class QRectF;
class QSize;

namespace core::video {
class IOverlayClock;
}

namespace core::video::paint {

class PaintToolSettings;

// What the drawing panel asks of a box's drawing.
class IPaint : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

public slots:
    virtual void clear() = 0;
    virtual bool hasNextStep() const = 0;
    virtual bool hasPrevStep() const = 0;
    virtual void gotoNextStep() = 0;
    virtual void gotoPrevStep() = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    virtual QImage copyBuffer() const = 0;
    // The path of the new picture file, empty when it could not be written.
    virtual QString saveOverlayBuffer() const = 0;
    virtual void loadOverlayBuffer(QString const& path) = 0;
    virtual void setOverlayBuffer(QImage const& image) = 0;

signals:
    void visibleChanged();
    void currentStepChanged();
};

// The drawing of one box: a transparent picture the user draws into on the preview with the chosen tool (pen,
// eraser, straight lines, fill, shapes, stamps, moving the whole drawing), with 100 steps of undo and redo,
// painted over every composed frame of the box and stored in the settings store.
//
// Threads and locks: everything runs on the user-interface thread except overlay(), which the video thread calls
// while it composes the box. One buffer lock guards the picture, the offset of a move in progress and the history;
// it is held only while pixels are copied or drawn, never while a signal is emitted or the store is written. A pen
// or eraser stroke is drawn off the lock as it grows, a few tiles around its newest segment at a time, and a
// finished pen stroke is smoothed into a copy of the picture: the lock is held to lay in the tiles or to put the
// copy in the picture's place, so that the frames never wait for a long stroke to be drawn. overlay() may bring the
// picture to another size and empty the history: it then emits currentStepChanged from the video thread, after the lock
// is released. The QObject base comes first, as the meta-object system requires.
class Paint : public IPaint, public mouse::Handler, public AppSettingsObject
{
    Q_OBJECT

public:
    // The tool settings are not owned and must outlive the drawing. Without a clock the system's timers limit how
    // often the drawing is stored.
    explicit Paint(PaintToolSettings* toolSettings, std::shared_ptr<IOverlayClock> clock = nullptr);
    ~Paint() override;

    misc::CursorShape cursorShape() const override;
    bool mouseMoveEvent(QPointF const& point, QFlags<Qt::KeyboardModifier> modifiers) override;
    bool mouseLeftButtonPressEvent(QPointF const& point) override;
    void mouseLeftButtonReleaseEvent(QPointF const& point) override;

    // A placed shape is completed first; a gesture in progress makes it do nothing else.
    void clear() override;
    bool hasNextStep() const override;
    bool hasPrevStep() const override;
    void gotoNextStep() override;
    void gotoPrevStep() override;
    // A change is stored at once and signalled.
    void setVisible(bool visible) override;
    bool isVisible() const override;
    QImage copyBuffer() const override;
    QString saveOverlayBuffer() const override;
    // A picture that cannot be read leaves the drawing as it is.
    void loadOverlayBuffer(QString const& path) override;
    // Replaces the drawing, keeping the image's format, and starts the history again.
    void setOverlayBuffer(QImage const& image) override;

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

    // Paints the drawing over a composed frame, the drawing first brought to `size` (video thread).
    void overlay(QImage* image, QSize const& size);
    // The selection frame of a placed shape on the preview.
    void drawForUser(QPainter* painter, QRectF const& previewRect) const;

private:
    class Impl;
    Impl* d;
};

} // namespace core::video::paint
