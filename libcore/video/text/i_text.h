#pragma once

#include "libcore/video/text/draw_text.h"

#include <QColor>
#include <QFont>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

namespace core::video::text {

// What the text tool panel and the object list see of a text overlay. Setters store a change at once and signal
// it; getters return copies. UI thread.
class IText : public QObject
{
    Q_OBJECT

public:
    ~IText() override = default;

    virtual void setText(QString const& text) = 0;
    virtual QString text() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    virtual void setScrollingType(ScrollingType type) = 0;
    virtual ScrollingType scrollingType() const = 0;
    // 0..1; below 0 stores 0.2, above 1 stores 1.
    virtual void setScrollingSpeed(float speed) = 0;
    virtual float scrollingSpeed() const = 0;
    // A new font sets the reference size back to 360.
    virtual void setFont(QFont const& font) = 0;
    virtual QFont font() const = 0;
    // Empty: the size a stored text without one uses (240).
    virtual void setFontScaleFactor(std::optional<int> factor) = 0;
    virtual int fontScaleFactor() const = 0;
    virtual void setAlignment(Alignment alignment) = 0;
    virtual Alignment alignment() const = 0;
    virtual void setTextColor(QColor const& color) = 0;
    virtual QColor textColor() const = 0;
    virtual void setBackgroundColor(QColor const& color) = 0;
    virtual QColor backgroundColor() const = 0;
    // Back to the look of a new text in the bottom band of the frame; the text itself, enabled and visible stay.
    virtual void resetFormatting() = 0;

signals:
    void textChanged(QString const& text);
    void enableChanged(bool enabled);
    void visibleChanged(bool visible);
    void scrollingTypeChanged(core::video::text::ScrollingType type);
    void scrollingSpeedChanged(float speed);
    void fontChanged(QFont const& font);
    void alignmentChanged(core::video::text::Alignment alignment);
    void textColorChanged(QColor const& color);
    void backgroundColorChanged(QColor const& color);
};

} // namespace core::video::text

Q_DECLARE_METATYPE(core::video::text::ScrollingType)
Q_DECLARE_METATYPE(core::video::text::Alignment)
