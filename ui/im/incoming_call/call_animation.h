#pragma once

#include <QWidget>

#include <memory>

namespace ui::im {

// The ringing of the incoming-call popup: three rings that swell out of a pale centre circle and fall back, in a
// cycle of three seconds, about a phone icon that shakes sideways in the first two. It runs only while shown, and
// starts its cycle again at every show.
//
// UI thread only.
class CallAnimation : public QWidget
{
    Q_OBJECT

public:
    explicit CallAnimation(QWidget* parent = nullptr);
    ~CallAnimation() override;

    // Where the cycle stands, in milliseconds from its start (0 to 3000).
    int elapsed() const;
    // How far the last paint moved the phone icon sideways from the centre, in pixels (right is positive).
    int iconShift() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
