#pragma once

#include <QWidget>

#include <memory>

namespace ui::common {

class DialogWidget;

// Draws the dimmed layer under an in-window dialog, the dialog's shadow, and the cross-fade between two dialogs.
// During a change it paints pictures of the two dialogs; the live dialog is shown when the change has ended.
class LayeredPresenter : public QWidget
{
    Q_OBJECT

public:
    explicit LayeredPresenter(QWidget* parent);
    ~LayeredPresenter() override;

    // Makes the dialog (or none) the current one, fading over the milliseconds; at once for 0 or less. A change
    // asked for while one runs follows when it ends.
    void showWidget(DialogWidget* dialog, int durationMs);
    DialogWidget* currentWidget() const;
    // False while the dimming fades in or out.
    bool isAnimationFinished() const;

signals:
    // A change has ended and the current dialog, if any, is live.
    void animationFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::common
