#pragma once

#include <QFrame>

#include <chrono>
#include <memory>

namespace ui::containers {

// The direction that rolls; the other size stays as the content wants it.
enum class RollOrientation : int
{
    Horizontal = 0, // the width rolls
    Vertical = 1,   // the height rolls
};

// How the content is sized inside the frame.
enum class GeometryRule : int
{
    NaturalSize = 0, // its own preferred width and height
    FollowFrame = 1, // across the rolling direction as wide (or high) as the frame, the other size preferred for it
};

// Shows or hides one content widget by rolling it: the frame's size in one direction grows from nothing to the
// content's size or shrinks back to nothing, while the content stays full size at the top-left corner and is
// clipped. The frame never resizes itself: on every step it gives a new size hint and emits needResize(), and its
// owner's layout (or the owner by hand) gives it the new size.
class RollFrame : public QFrame
{
    Q_OBJECT

public:
    RollFrame(RollOrientation orientation, QWidget* parent = nullptr);
    ~RollFrame() override;

    // The previous content is forgotten, neither deleted nor reparented; null just clears the content.
    void setWidget(QWidget* widget);
    bool hasWidget() const;

    // With jump, the frame is out at once, without the animation and without rolledOut().
    void rollOut(bool jump = false);
    void rollIn();
    bool isRolledIn() const;
    bool isRolledOut() const;
    bool isRolling() const;

    // Applies from the next roll on.
    void setRollingDuration(int milliseconds);
    void setRollingDuration(std::chrono::milliseconds duration);
    std::chrono::milliseconds rollingDuration() const;

    void setGeometryRule(GeometryRule rule);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void rolledIn();
    void rolledOut();
    void needResize();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::containers
