#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::tools::virtual_background {

class IReplaceBackgroundView;
class ReplaceBackgroundHeader;
class ReplaceBackgroundPresenter;
class ReplaceBackgroundWidget;

// The "Replace Background" tool panel of the selected layer: the header with the on/off switch and the close
// button, and in one scroll area the body with the blur, green-screen, chroma-key and matting settings and under it
// the background library. The panel follows the layer selected in the editor; while it is shown, the layer's colour
// picker is on. Made without parent; interface thread only; the facades are not owned and outlive it.
class ReplaceBackground : public QWidget
{
    Q_OBJECT

public:
    struct Config
    {
        // Build the header row and the separator under it.
        bool showHeader = true;
        // Round the corners of the panel's frame.
        bool roundedCorners = true;
    };

    ReplaceBackground(core::facade::Facades* facades, Config const& config);
    ~ReplaceBackground() override;

    // With the header, switches the selected layer's background replacement on or off; without it, nothing.
    void activate(bool active);

    // The parts, for tests; the header is null without one.
    ReplaceBackgroundHeader* header() const;
    ReplaceBackgroundWidget* body() const;
    ReplaceBackgroundPresenter* presenter() const;
    // What the presenter shows the layer through.
    IReplaceBackgroundView* view() const;

signals:
    void requestClose();
    // A part of the body that has just opened and should be brought into view.
    void revealWidgetRequested(QWidget* widget);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::virtual_background
