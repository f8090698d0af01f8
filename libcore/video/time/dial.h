#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/mouse/portion.h"
#include "libcore/video/time/digital_skin.h"

#include <QColor>
#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSharedPointer>
#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class QPainter;

namespace core::metrics {
class Action;
}

namespace core::misc {
enum class CursorShape : int;
}

namespace core::video::time {

// Which object owns the dial; chooses only the default skin and colour.
enum class DialMode : int32_t
{
    Clock = 0,
    Stopwatch = 1,
    Timer = 2,
};

// The visible time text of a clock, timer or stopwatch: drawn with a skin in a colour (whose alpha is the dial's
// opacity), centred at a relative position of the frame, 20 % of the frame high at scale 1, wide as the skin's
// proportions for the text. Moved and resized with the preview mouse; kept in its own settings object.
//
// Threads: draw() runs on the video thread, everything else on the thread that owns the object (the UI thread).
// The mutex guards the rectangle, the time text, the skin pointer, the colour and the frame size; draw() copies
// them under it and paints outside it with its own reference to the skin. The hidden flag is atomic. Skins are
// built on the global thread pool and taken back by onSkinCreated() on the owner's thread. No other lock is ever
// taken while the mutex is held, and it is never held across store writes or skin building.
class Dial : public QObject, public AppSettingsObject
{
    Q_OBJECT
public:
    explicit Dial(DialMode mode);
    ~Dial() override;

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

    void show();
    void hide();
    void setScale(float scale);
    void setPosition(QPointF const& position);
    void setSkin(QString const& skin);
    void setColor(QColor const& color);
    void setTime(QString const& time);
    // Moves the centre to the rectangle's top-left corner without storing or relayout; the next layout uses it.
    void setRect(QRectF const& rect);

    bool isHidden() const;
    float scale() const;
    QPointF position() const;
    QString skin() const;
    QColor color() const;
    QString time() const;
    // Spanned from the centre to the origin: only its top-left corner (the centre) is meaningful.
    QRectF rect() const;
    // The laid-out rectangle in relative frame units.
    QRectF layoutRect() const;

    void draw(QImage* image);
    void drawForUser(QPainter* painter, QRectF const& target) const;

    bool mouseMoveEvent(QPointF const& point);
    bool mouseLeftButtonPressEvent(QPointF const& point);
    void mouseLeftButtonReleaseEvent(QPointF const& point);
    void mouseLeaveEvent();
    misc::CursorShape cursorShape() const;
    bool isFocused() const;
    void setSelect(bool select);

    // True while the newest skin creation has not come back yet.
    bool isSkinBuilding() const;
    static QString defaultSkin(DialMode mode);
    static QColor defaultColor(DialMode mode);

    // The result slot of one skin creation, shared with the pool task.
    struct SkinJob;

signals:
    void shown();
    void hidden();
    void scaleChanged();
    void positionChanged();
    void skinChanged();
    void colorChanged();

public slots:
    void onSkinCreated();

private:
    void loadValues(bool fromStore);
    void applyColor(QColor const& color);
    void applyTime(QString const& time);
    void setScaleValue(float scale, bool store);
    void setPositionValue(QPointF const& position, bool store);
    // Lays the rectangle out from the current inputs. Every input change bumps m_layoutVersion under the mutex, so
    // a layout computed from older inputs (on the other thread) is redone instead of written over a newer one.
    void updateRect();
    void rebuildSkin();

    DialMode m_mode;
    std::atomic<bool> m_hidden{true};
    float m_scale = 0.6f;
    QPointF m_position{0.5, 0.5};
    QPointF m_dragOffset;
    QString m_skinPath;
    // The newest skin creation hands its result over through this slot, under a mutex of its own, rather than
    // through the future's result store.
    std::shared_ptr<SkinJob> m_job;
    QFutureWatcher<void> m_watcher;
    std::shared_ptr<metrics::Action> m_action;
    misc::CursorShape m_cursorShape;
    mouse::Portion m_dragPortion = mouse::Portion::Outside;
    bool m_hovered = false;
    bool m_selected = false;

    mutable std::mutex m_mutex;
    // Guarded by m_mutex.
    QRectF m_rect;
    QString m_time = QStringLiteral("00:00:00");
    QSharedPointer<ISkin const> m_skin;
    QColor m_color;
    QSize m_frameSize{1, 1};
    // The layout inputs draw() needs; written by the owner's thread under the mutex.
    float m_layoutScale = 0.6f;
    QPointF m_layoutPosition{0.5, 0.5};
    quint64 m_layoutVersion = 0;
    bool m_building = false;
};

} // namespace core::video::time
