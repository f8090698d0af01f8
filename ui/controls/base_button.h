#pragma once

#include <QWidget>

namespace ui::controls {

// What every custom button shares: a click is a left press and release over the button, or Space while it has the
// focus, and reports the keyboard modifiers held at that moment.
class BaseButton : public QWidget
{
    Q_OBJECT

public:
    explicit BaseButton(QWidget* parent = nullptr);
    ~BaseButton() override;

    bool isPressed() const;
    bool isHovered() const;

signals:
    void clicked(QFlags<Qt::KeyboardModifier> modifiers);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool m_pressed = false;
    bool m_hovered = false;
};

} // namespace ui::controls
