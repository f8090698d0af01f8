#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace core::facade {
class Layers;
}

namespace ui::common::theme {
class Theme;
}

namespace ui::tools::common {

// What a presenter needs of a seek bar: its position from 0 to 1, the balloon text for a pointed position, and the
// user's moves. Presenters keep only this interface, so that the page slider and the time slider share one bar.
class IProgressSlider : public QWidget
{
    Q_OBJECT

public:
    using TooltipFunc = std::function<QString(double)>;

    using QWidget::QWidget;

    virtual double progress() const = 0;
    virtual void setProgress(double progress) = 0;
    virtual void setTrackThickness(double thickness) = 0;
    // An empty function shows no balloon.
    virtual void setTooltipFunc(TooltipFunc const& func) = 0;
    virtual bool isPressed() const = 0;

signals:
    // Every press and every move with the left button held, with the new progress already stored.
    void sliderMoved();
    void sliderReleased();
};

// A thin rounded track with the played part in the accent colour; a click or a drag moves the position, and while
// the pointer is over the bar the part up to the pointer is previewed and the tooltip function's text shows in a
// balloon above it.
class ProgressSlider : public IProgressSlider
{
    Q_OBJECT

public:
    explicit ProgressSlider(QWidget* parent = nullptr);
    // Colours from that theme instead of the current one.
    ProgressSlider(std::shared_ptr<ui::common::theme::Theme> theme, QWidget* parent = nullptr);
    ~ProgressSlider() override;

    double progress() const override;
    // Clamped to 0 to 1; emits nothing.
    void setProgress(double progress) override;
    // Read at the next paint; the size hint follows from then on.
    void setTrackThickness(double thickness) override;
    void setTooltipFunc(TooltipFunc const& func) override;
    bool isPressed() const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// Binds one seek bar to one layer's player, through the layers' facade: the bar follows the player's position, the
// user's moves seek the player, and the balloon shows the time under the pointer as minutes and seconds of the active
// item. Either side may be destroyed first; once the layer is gone the presenter holds none.
class ProgressSliderPresenter : public QObject
{
    Q_OBJECT

public:
    // The slider must be alive.
    ProgressSliderPresenter(QPointer<IProgressSlider> slider, QObject* parent = nullptr);
    ~ProgressSliderPresenter() override;

    // The facade's layer ID; 0 (or no facade) detaches. The bar catches up with the player at its next position
    // change.
    void setLayer(core::facade::Layers* layers, int layerId);
    // 0 for none.
    int layer() const;

    // "mm:ss" of the active item's duration at the position; minutes keep counting past 99. Empty without a
    // layer.
    QString tooltipFromPos(double position) const;

private slots:
    void onSliderMoved();
    void setSliderProgress();
    void onLayerGone(int layerId);

private:
    void installTooltipFunc();

    QPointer<IProgressSlider> m_slider;
    QPointer<core::facade::Layers> m_layers;
    int m_layerId = 0;
};

} // namespace ui::tools::common
