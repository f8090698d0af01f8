#pragma once

#include <QObject>

#include <memory>

class QFont;
class QPainter;
class QRect;
class QSize;
class QString;

namespace ui::common {

class ColorTable;
class State;

// An icon and a text side by side (the icon first) or stacked (the icon above), following one control state.
class TextAndIcon : public QObject
{
    Q_OBJECT

public:
    TextAndIcon();
    ~TextAndIcon() override;

    void setText(QString const& text);
    QString text() const;
    void setTextFont(QFont const& font);
    QFont textFont() const;
    void setTextColors(ColorTable const& colors);
    ColorTable textColors() const;
    void setWordWrap(bool wordWrap);
    bool wordWrap() const;

    // A theme icon key or an older icon's ":" path, drawn in the current theme. An icon that cannot be loaded
    // leaves the element without one.
    void setIcon(QString const& path);

    void setOrientation(Qt::Orientation orientation);
    Qt::Orientation orientation() const;
    // Pixels between the icon and a text.
    void setSpacing(int spacing);
    int spacing() const;

    void setState(State const& state);
    // The text's colour glides for 200 ms, the icon fades in its own time.
    void transToState(State const& state);
    State state() const;

    // The size for a width (no limit when negative).
    QSize recomendedSize(int width) const;
    // The icon's size; (-1, -1) without an icon.
    QSize minimumSize() const;

    void draw(QPainter* painter, QRect const& rect);

signals:
    void repaintNeeded();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::common
