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

// A text whose colour follows a control's state: it jumps on setState and glides over 200 ms on transToState.
class ActiveTextRenderer : public QObject
{
    Q_OBJECT

public:
    ActiveTextRenderer();
    ~ActiveTextRenderer() override;

    void setText(QString const& text);
    QString text() const;
    void setFont(QFont const& font);
    QFont font() const;
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const;
    void setWordWrap(bool wordWrap);
    bool wordWrap() const;

    void setColors(ColorTable const& colors);
    ColorTable colors() const;

    void setState(State const& state);
    void transToState(State const& state);
    State state() const;

    QSize boundingSize(int maxWidth) const;
    void draw(QPainter* painter, QRect const& rect);

signals:
    void repaintNeeded();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::common
