#pragma once

#include <QWidget>

#include <memory>

namespace ui::main {
class MainWindow;
}

namespace ui::controls {

// A frameless tool window that hosts one content widget on a themed panel, round which it draws a soft shadow of
// its own in a transparent margin. The user moves it by dragging any part the content leaves to it.
class FloatingWidget : public QWidget
{
    Q_OBJECT

public:
    // The main window is the one the floating window belongs to: it comes to the front when the user brings the
    // floating window up from the background. Null: no window comes up with it. It outlives the floating window.
    explicit FloatingWidget(main::MainWindow* mainWindow, QWidget* parent = nullptr, bool rounded = false);
    ~FloatingWidget() override;

    bool isRounded() const;
    // Shows the widget as the content; the previous content is deleted later. Null leaves the window empty; the
    // content already shown changes nothing.
    void setContent(QWidget* content);
    QWidget* content() const;
    // Hands the content back, hidden and without a parent, to the caller; null when there is none.
    QWidget* releaseContent();
    // Deletes the content later; the window is then empty.
    void clear();
    // The transparent margin round the panel that holds the shadow, a little wider below than above.
    QMargins contentPaddings() const;

signals:
    void hidden();
    void resized();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
