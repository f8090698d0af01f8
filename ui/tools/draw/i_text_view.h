#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace ui::tools::draw {

// Where a text stands in its rectangle; the values are those of the engine's text alignment.
enum class AlignmentType : int
{
    None = 0,
    Left = 1,
    Center = 2,
    Right = 3,
};

// How a text runs through its rectangle; the values are those the engine stores.
enum class ScrollingType : int
{
    None = 0,
    HorizontalRightToLeft = 1,
    VerticalTopToBottom = 2,
    HorizontalLeftToRight = 3,
    VerticalBottomToTop = 4,
};

// What the text presenter shows on the text tool panel. Never deleted through.
class ITextView
{
public:
    // The whole panel.
    virtual void setEnabled(bool enabled) = 0;
    // Whether the text is shown in the video.
    virtual void setTextVisible(bool visible) = 0;
    // Family, style, point size, underline and strike-out.
    virtual void setFont(QFont const& font) = 0;
    virtual void setAlignment(AlignmentType alignment) = 0;
    virtual void setText(QString const& text) = 0;
    // Colours with their opacity.
    virtual void setTextColor(QColor const& color) = 0;
    virtual void setBackgroundColor(QColor const& color) = 0;
    // Speed from 0 to 1; nothing while the scrolling controls are absent.
    virtual void setScrolling(ScrollingType type, float speed) = 0;
    virtual void setFloatingToolsMode(bool floating) = 0;
    // Builds and shows the scrolling controls, or takes them away.
    virtual void enableScrolling() = 0;
    virtual void disableScrolling() = 0;
    virtual bool isScrollingEnabled() const = 0;

protected:
    ~ITextView() = default;
};

} // namespace ui::tools::draw
