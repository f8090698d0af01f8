#pragma once

#include <QObject>

#include <memory>

class QColor;

namespace ui::common {

class ColorTable;
class State;

// A control's colour table, its current state and the colour it shows, which glides to the new state's colour
// on transToState and jumps on setState and setTable.
class ColoredState : public QObject
{
    Q_OBJECT
public:
    ColoredState();
    ~ColoredState() override;

    void setTable(ColorTable const& table);
    ColorTable table() const;

    void setState(State const& state);
    void transToState(State const& state, int durationMs);
    State state() const;

    QColor currentColor() const;

signals:
    void currentColorChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::common
