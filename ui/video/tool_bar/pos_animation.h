#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QPoint>

#include <chrono>

class QVariantAnimation;

namespace ui::video::tool_bar {

// A point that jumps or glides to where it is sent; its owner moves a widget along with posChanged. The first
// placing always jumps, as there is no place to glide from yet.
class PosAnimation : public QObject
{
    Q_OBJECT

public:
    PosAnimation();
    ~PosAnimation() override;

    void setDuration(std::chrono::milliseconds duration);
    std::chrono::milliseconds duration() const;
    void setCurve(QEasingCurve const& curve);
    QEasingCurve curve() const;

    QPoint pos() const;
    // Ends a running glide where it is (stopped()); nothing while idle.
    void stop();
    // Jumps; posChanged only when the point moves.
    void setPos(QPoint const& pos);
    // Glides from where the point is now.
    void animatePos(QPoint const& pos);
    bool isRun() const;

signals:
    void posChanged(QPoint const& pos);
    void stopped();

private:
    QPoint current;
    std::chrono::milliseconds length{300};
    QEasingCurve easing{QEasingCurve::InOutCubic};
    QVariantAnimation* running = nullptr;
    bool positioned = false;
};

} // namespace ui::video::tool_bar
