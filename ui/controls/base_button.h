#pragma once

#include "ui/common/state.h"

#include <QTimer>
#include <QWidget>

namespace ui::controls {

// The base of the program's clickable controls. It paints nothing; it keeps the button's state, an id its owner
// chooses (off/on, unselected/selected, a style number) and a visual state it follows itself from the mouse, the
// focus, visibility and the enabled flag, hands every change to the subclass (onStateChanged) and announces it
// (stateChanged). Mouse and key input become clicked, doubleClicked and rightClicked, optionally with the single
// click of a double click held back and with auto-repeat while the button is held.
//
// UI thread only. The two timers are children of the button named "autoRepeatTimer" and "clickTimer", so that a
// test can check their intervals and fire them itself instead of waiting for them.
class BaseButton : public QWidget
{
    Q_OBJECT

public:
    explicit BaseButton(QWidget* parent = nullptr);
    BaseButton(ui::common::State const& state, QWidget* parent);
    ~BaseButton() override;

    void activateState(int id);
    void setState(ui::common::State const& state);
    void setVisualState(ui::common::VisualState visualState);
    int activatedStateId() const;
    ui::common::State currentState() const;

    void setAutoRepeat(bool autoRepeat);
    bool autoRepeat() const;
    void setSkipClickIfDoubleClick(bool skip);
    void setUseGeometricalMouseOver(bool use);

    // Works the visual state out again from the mouse, the press and the enabled flag.
    void updateState();
    bool isUnderMouse() const;
    bool isGeometricallyUnderMouse() const;
    // Starts or stops auto-repeat to match the press and Qt's under-mouse attribute.
    void updateClickTimer();
    // Ends a press that the caller ends itself.
    void unpressButton();

signals:
    void clicked(Qt::KeyboardModifiers modifiers);
    void doubleClicked();
    void rightClicked();
    void stateChanged();

protected:
    // Called with the stored state after every change of it, before stateChanged is emitted.
    virtual void onStateChanged(ui::common::State const& state);
    // Called just before clicked is emitted for a mouse click (not for keys or repeats).
    virtual void clickEvent();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void onClickTimeout();

private:
    void init();
    void onAutoRepeatTimeout();

    QTimer autoRepeatTimer;
    QTimer clickTimer;
    bool pressed = false;
    Qt::KeyboardModifiers pressModifiers;
    Qt::KeyboardModifiers delayedModifiers;
    bool autoRepeatEnabled = false;
    bool skipClickIfDoubleClick = false;
    bool useGeometricalMouseOver = false;
    ui::common::State state;
};

} // namespace ui::controls
