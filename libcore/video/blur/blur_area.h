#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/blur/i_blur.h"
#include "libcore/video/mouse/handler.h"

#include <QRectF>

#include <list>
#include <memory>

namespace core::media {
class IVideoSample;
}

namespace core::video::render {
class IFactory;
}

namespace core::video::mouse {
class IMouseManager;
}

namespace core::video::blur {

// The blurred rectangles of one box. The user draws them with the mouse while editing is enabled (the global
// mouse mode is then "editing blur"); every frame of the box then gets them blurred. Kept in the settings store.
//
// Threads: editing, the settings and the IBlur operations on the UI thread; initialize and apply on the video
// thread. A mutex guards the rectangles and the rebuild mark, held only while they are copied or the painters'
// masks replaced; the visible flag is atomic. The painters belong to the video thread: a change of the visible
// flag reaches the factory painter with the next apply, not from the UI thread.
class BlurArea : public IBlur, public mouse::Handler, public AppSettingsObject
{
    Q_OBJECT

public:
    // The manager is not owned; null leaves the global mouse mode alone.
    explicit BlurArea(mouse::IMouseManager* manager);
    // Writes both stored values before it goes.
    ~BlurArea() override;

    // Makes the painters from the back-end's factory; nothing for a null factory.
    void initialize(std::shared_ptr<render::IFactory> const& factory);
    bool isReady() const;
    // Blurs the areas into the frame. A frame in main memory goes to the software painter and is blurred in
    // place; any other frame goes through the back-end's painter, which may answer with a frame of its own. The
    // frame comes back unchanged while blurring is off, no painter exists or no area covers anything; null when
    // the chosen painter cannot take it.
    std::shared_ptr<media::IVideoSample> apply(std::shared_ptr<media::IVideoSample>& sample);

    // The mask the last apply used: the clipped rectangles, largest first, none inside another.
    std::list<QRectF> mask() const;

    // IBlur
    void clear() override;
    void setVisible(bool visible) override;
    bool isVisible() const override;
    void setEnabled(bool enabled) override;
    bool isEnabled() const override;
    bool existBlur() const override;
    QVector<QPair<QPointF, QPointF>> vertices() const override;
    void setVertices(QVector<QPair<QPointF, QPointF>> const& vertices) override;

    // mouse::Handler
    misc::CursorShape cursorShape() const override;
    bool mouseMoveEvent(QPointF const& point, QFlags<Qt::KeyboardModifier> modifiers) override;
    bool mouseLeftButtonPressEvent(QPointF const& point) override;
    void mouseLeftButtonReleaseEvent(QPointF const& point) override;

    // AppSettingsObject
    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

    // The rectangles a vertex list blurs: degenerate ones dropped, each normalised and clipped to the frame,
    // sorted by size (largest first, drawing order among equals), and those inside a bigger one left out.
    static std::list<QRectF> buildMask(QVector<QPair<QPointF, QPointF>> const& vertices);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::blur
