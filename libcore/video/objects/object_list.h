#pragma once

#include "libcore/video/objects/i_object_item.h"

#include <QObject>
#include <QSharedPointer>

#include <memory>

class QImage;
class QPainter;
class QRectF;
class QSize;

namespace core::video::effects {
class VideoBoxEffectContext;
}

namespace core::video {

// The overlay objects of one box in stacking order: the first is painted first, each later one over it. The UI
// thread changes the list while the video thread draws it; drawing works on a copy of the list taken under the
// list's lock, so a change never meets a draw half-way. `changed` is emitted once per change, on the thread that
// made it, after the lock is released.
class ObjectList : public QObject
{
    Q_OBJECT

public:
    ObjectList();
    ~ObjectList() override;

    // At the end, topmost.
    void appendObject(QSharedPointer<IObjectItem> object);
    // To `index`, limited to the list; an object that is not in the list is ignored.
    void moveObject(QSharedPointer<IObjectItem> object, int index);
    void deleteObject(QSharedPointer<IObjectItem> object);
    // Tells the object it is leaving first; an index outside the list is ignored.
    void deleteObject(int index);
    // Null outside the list.
    QSharedPointer<IObjectItem> getObject(int index) const;
    // -1 when absent.
    int getIndex(QSharedPointer<IObjectItem> object) const;
    int count() const;
    bool hasVisibleObjects() const;
    // Hidden objects of the type do not count.
    bool hasObjects(IObjectItem::Type type) const;
    // Whether the box's layer picture may go out without the overlay step: no enabled text, no effect and a
    // disabled clock. An empty list, or one without a clock, never passes.
    bool canPassObject() const;

    // Every object in list order, visible or not (video thread).
    void draw(QImage* image, effects::VideoBoxEffectContext* context, QSize const& resolution);
    // The editing decorations, stacked by kind: effects, texts, drawings, clocks, titles (UI thread).
    void drawForUser(QPainter* painter, QRectF const& previewRect) const;

signals:
    void changed();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video
