#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::tools::layer_settings {

class LayerSettingsPresenter;

// The tools column's panel of the selected layer: its place and size in output pixels, quarter turns, flips, the
// way its source fits into it, zoom, corner radius and opacity, its crop, "Scale to source size", and its source,
// which can be swapped for another of the same kind. It finds the layer by itself, from the selection.
class LayerSettings : public QWidget
{
    Q_OBJECT

public:
    // Without facades (null) the panel shows nothing and drives nothing.
    explicit LayerSettings(core::facade::Facades* core, QWidget* parent = nullptr);
    ~LayerSettings() override;

    // The title it shows, "Layer Settings" in the interface's language.
    QString title() const;
    // The presenter behind it, for tests.
    LayerSettingsPresenter* presenter() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::layer_settings
