#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::dialogs::video_overlay {

class RenderSettings;

// The picture of the Overlay Mode live window: the source the render settings name (the live scene, following
// every cut; one scene; one camera) fitted into the widget with its shape kept and the rest transparent, cut to a
// centred circle while the round mask is on and optionally without the person's background. It repaints with every
// frame the engine composes.
class LiveWidget : public QWidget
{
    Q_OBJECT

public:
    LiveWidget(core::facade::Facades* facades, RenderSettings* settings, QWidget* parent = nullptr);
    ~LiveWidget() override;

    void setUseRoundMask(bool use);
    bool useRoundMask() const;
    void setHighlightingEnabled(bool enabled);

    // The rectangle of the last paint into which the source was fitted.
    QRect pictureRect() const;
    // How often the round mask was made since the widget was built.
    int maskBuilds() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::video_overlay
