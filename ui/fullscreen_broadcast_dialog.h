#pragma once

#include <QDialog>

#include <memory>

namespace core::facade {
class Outputs;
class FullScreenBroadcast;
} // namespace core::facade

namespace ui {

// The full-screen output window: the program's own virtual camera as other applications receive it, in a window
// beside the main window that a double click switches to full screen on the screen it is on (for a projector or a
// second display) and back. While it is shown it reads the camera (core::facade::FullScreenBroadcast) and the virtual
// camera takes every composed frame; hidden (closed, minimised, Escape) it reads nothing. The window chooses no screen
// itself and keeps its size and place between openings.
//
// The application object makes it once, hidden, and opens it with openDialog. UI thread only.
class FullscreenBroadcastDialog : public QDialog
{
    Q_OBJECT

public:
    // Null outputs: a window that never shows a picture (a widget test's).
    explicit FullscreenBroadcastDialog(core::facade::Outputs* outputs, QWidget* parent = nullptr);
    ~FullscreenBroadcastDialog() override;

    // Shows the window normally and raises it once the camera may be opened; one open already leaves full screen
    // and is raised, reading on.
    static void openDialog(FullscreenBroadcastDialog* dialog);

    // Whether the camera is being read (only while shown).
    bool isReading() const;
    // The picture painted now; null when there is none.
    QImage currentFrame() const;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();

    core::facade::Outputs* const m_outputs;
    // Only while shown.
    std::unique_ptr<core::facade::FullScreenBroadcast> m_broadcast;
};

} // namespace ui
