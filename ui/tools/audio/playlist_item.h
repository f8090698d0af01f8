#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::tools::audio {

// One item of the background-music list: its title, and while it is the player's current item a dot, the seek bar
// and the time played; the remove button shows while the pointer is over the row. The item is named by the audio
// player facade's item ID; the row follows the player's position reports itself.
class PlaylistItem : public QWidget
{
    Q_OBJECT

public:
    // Without facades the row shows its title and drives nothing.
    PlaylistItem(int audioId, core::facade::Facades* core, QString const& title, QWidget* parent = nullptr);
    ~PlaylistItem() override;

    // Each setter does nothing when the value stays; otherwise the row shows the change.
    void setItemFocused(bool focused);
    bool isFocusedItem() const;
    void setSelected(bool selected);
    bool isSelected() const;
    int audioId() const;

    // "mm:ss" of the current item's time at the position; empty when no file plays.
    QString tooltipFromPos(double position) const;

signals:
    void pressed(Qt::KeyboardModifiers modifiers);
    void doubleClicked();
    void removeButtonClicked();
    void dragByMouse();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::audio
