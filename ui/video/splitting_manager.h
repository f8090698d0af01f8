#pragma once

#include <QWidget>

namespace ui::main {
class MainWindow;
}
namespace ui::settings {
class Settings;
}

namespace ui::video {

// The video area over the panel area with a thin draggable splitter between them. The top part's share of the
// height is a ratio the user drags and that persists; the bottom can be locked (the scenes panel hidden), and on
// request the window grows or shrinks once so that showing or hiding the bottom does not squeeze the video.
class SplittingManager : public QWidget
{
public:
    // The settings keep the ratio, the window is the one that grows or shrinks; neither is owned. Without settings the
    // ratio starts at 0.7 and is not kept; without a window no window changes its height.
    SplittingManager(QWidget* top, QWidget* bottom, settings::Settings* settings, main::MainWindow* window);
    ~SplittingManager() override;

    // locked disables the splitter; adjustWindowOnce makes the next layout pass change the window's height. Neither
    // lays out by itself: the pass that follows (showing or hiding the bottom) uses them.
    void lockBottomPart(bool locked, bool adjustWindowOnce);

    QWidget* topWidget() const;
    QWidget* bottomWidget() const;
    QWidget* splitter() const;
    double sizeRatio() const;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::video
