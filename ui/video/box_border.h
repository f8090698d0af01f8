#pragma once

#include <QWidget>

class QMouseEvent;
class QPaintEvent;

namespace core::facade {
class Scenes;
}

namespace ui::controls {
class BaseButton;
}

namespace ui::video {

// The transparent overlay of a scene tile: the tile's rounded border in its live or preview colour and, in the
// top-right corner, the number-and-name button that opens the box menu.
class BoxBorder : public QWidget
{
    Q_OBJECT

public:
    // The scenes' facade tells the scene's name and whether it is live or previewed; it outlives the border.
    BoxBorder(int index, core::facade::Scenes* scenes, QWidget* parent);
    ~BoxBorder() override;

    void setIndex(int index);
    int index() const;

    // The scene shown, by its ID; -1 for none.
    void setScene(int id);
    int scene() const;

    // The button and its label text, for hosts that place things beside it and for tests.
    ui::controls::BaseButton* menuButton() const;
    QString labelText() const;

signals:
    void menuButtonClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::video
