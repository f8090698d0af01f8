#pragma once

#include <QWidget>

class QColor;
class QFont;
class QString;

namespace ui::video::ballooned {

// A titled slider with a number field beside it, both over one range: the field shows the value with "%" while it
// rests. Moving either moves the other, on the next pass of the event loop, and then valueChanged() follows; so does
// a setValue() that moves the slider.
class NumberEditSlider : public QWidget
{
    Q_OBJECT

public:
    NumberEditSlider();
    ~NumberEditSlider() override;

    void setTitle(QString const& title);
    void setTitleFont(QFont const& font);
    void setTitleColor(QColor const& color);

    // The field takes it without a report; the slider reports it as a user's move when it moves.
    void setValue(int value);
    // The field's value.
    int value() const;
    // 0 to 100 until set. The field takes the range too: what is typed into it, and its wheel steps, are clamped to
    // it.
    void setRange(int minValue, int maxValue);

signals:
    void valueChanged();

private:
    class Impl;
    Impl* d;
};

} // namespace ui::video::ballooned
