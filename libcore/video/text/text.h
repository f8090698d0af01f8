#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/mouse/handler.h"
#include "libcore/video/text/i_text.h"

#include <QSizeF>

#include <memory>
#include <optional>

class QImage;
class QPainter;
class QRectF;

namespace core::video {
class IOverlayClock;
}

namespace core::video::text {

// The text overlay of one box: a rectangle in frame-relative units filled with a background colour, in which the
// text stands still or runs through as a ticker, in its own font, colour and alignment. The user moves and resizes
// it with the mouse in the preview.
//
// Threads and locks: the UI thread calls the setters, the mouse operations, loading, saving and drawForUser; the
// video thread calls draw. One mutex guards what draw reads; draw holds it only while it copies and paints after
// releasing it. The ticker position and the frame time belong to the video thread: a reset from the UI thread only
// marks the position to start again, and draw picks that up under the mutex. visible and the preview's DPI are
// atomics; hovered, selected, the cursor and the drag state are UI thread only. No lock is held across a store
// write or a signal.
class Text : public IText, public mouse::Handler, public AppSettingsObject
{
    Q_OBJECT

public:
    // The size of a new text, in units of the frame's width and height.
    static QSizeF const rectSizeRelative;

    // topLeft: the rectangle's top-left corner, normalised. The clock times the ticker's steps between frames; the
    // program leaves it out and the frames are timed on the monotonic time.
    explicit Text(QPointF const& topLeft, std::shared_ptr<IOverlayClock> clock = nullptr);
    ~Text() override;

    void setText(QString const& text) override;
    QString text() const override;
    void setEnabled(bool enabled) override;
    bool isEnabled() const override;
    void setScrollingType(ScrollingType type) override;
    ScrollingType scrollingType() const override;
    void setScrollingSpeed(float speed) override;
    float scrollingSpeed() const override;
    void setFont(QFont const& font) override;
    QFont font() const override;
    void setFontScaleFactor(std::optional<int> factor) override;
    int fontScaleFactor() const override;
    void setAlignment(Alignment alignment) override;
    Alignment alignment() const override;
    void setTextColor(QColor const& color) override;
    QColor textColor() const override;
    void setBackgroundColor(QColor const& color) override;
    QColor backgroundColor() const override;
    void resetFormatting() override;

    misc::CursorShape cursorShape() const override;
    bool mouseMoveEvent(QPointF const& point, QFlags<Qt::KeyboardModifier> modifiers) override;
    bool mouseLeftButtonPressEvent(QPointF const& point) override;
    void mouseLeftButtonReleaseEvent(QPointF const& point) override;
    void mouseLeaveEvent() override;

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

    // Paints the text into a composed frame and advances the ticker (video thread).
    void draw(QImage* image);
    // Frames the text's rectangle on the preview while it is hovered or selected (UI thread). The first call takes
    // the preview's DPI, against which the font's point size is scaled to the frame.
    void drawForUser(QPainter* painter, QRectF const& previewRect) const;
    // A change saves the whole text.
    void setVisible(bool visible);
    bool isVisible() const;
    // Not stored and not signalled: for those that place the text as a whole.
    void setRect(QRectF const& rect) const;
    QRectF rect() const;
    void setSelect(bool selected);
    bool isFocused() const;

    // How many times the text has been laid out for drawing: it is laid out again only when the text, the font,
    // the rectangle or the way it runs change.
    int layoutCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::text
