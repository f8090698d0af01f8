#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/mouse/handler.h"

#include <QObject>
#include <QSizeF>

#include <memory>

class QColor;
class QFont;
class QImage;
class QPainter;
class QRectF;

namespace core::video::text {

// The text overlay of one box: a rectangle in frame-relative units filled with a background colour and the text
// drawn centred in it. The user interface edits it on the UI thread while the video thread draws it.
class Text : public QObject, public mouse::Handler, public AppSettingsObject
{
    Q_OBJECT

public:
    // The size of a new text, in units of the frame's width and height.
    static QSizeF const rectSizeRelative;

    // topLeft: the rectangle's top-left corner, normalised.
    explicit Text(QPointF const& topLeft);
    ~Text() override;

    // Each setter stores a change at once and signals it.
    void setText(QString const& text);
    QString text() const;
    void setEnabled(bool enabled);
    bool isEnabled() const;
    // A new font sets the reference size back to 360.
    void setFont(QFont const& font);
    QFont font() const;
    void setTextColor(QColor const& color);
    QColor textColor() const;
    void setBackgroundColor(QColor const& color);
    QColor backgroundColor() const;

    // Not stored and not signalled: for those that place the text as a whole.
    void setRect(QRectF const& rect) const;
    QRectF rect() const;

    // A change saves the whole text.
    void setVisible(bool visible);
    bool isVisible() const;

    // Paints the text into a composed frame (video thread).
    void draw(QImage* image);
    // Frames the text's rectangle on the preview while it is hovered or selected (UI thread).
    void drawForUser(QPainter* painter, QRectF const& previewRect) const;
    bool isFocused() const;
    void setSelect(bool selected);

    misc::CursorShape cursorShape() const override;
    bool mouseMoveEvent(QPointF const& point, QFlags<Qt::KeyboardModifier> modifiers) override;
    bool mouseLeftButtonPressEvent(QPointF const& point) override;
    void mouseLeftButtonReleaseEvent(QPointF const& point) override;
    void mouseLeaveEvent() override;

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

signals:
    void textChanged(QString const& text);
    void enableChanged(bool enabled);
    void visibleChanged(bool visible);
    void fontChanged(QFont const& font);
    void textColorChanged(QColor const& color);
    void backgroundColorChanged(QColor const& color);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::text
