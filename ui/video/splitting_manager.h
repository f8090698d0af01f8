#pragma once

#include <QWidget>

namespace ui::video {

// The video area over the panel area with a thin draggable splitter between them. The top part's share of the
// height is a ratio the user drags and that persists; the bottom can be locked (the scenes panel hidden), and on
// request the window grows or shrinks once so that showing or hiding the bottom does not squeeze the video.
class SplittingManager : public QWidget
{
public:
    SplittingManager(QWidget* top, QWidget* bottom);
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
