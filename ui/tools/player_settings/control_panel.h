#pragma once

#include <QWidget>

#include <memory>

class QEvent;

namespace core::facade {
class Facades;
}

namespace ui::tools::player_settings {

// The transport row of a playlist layer: previous, play or pause and next at the left, repeat and shuffle at the
// right. The layer is named by the layers facade's ID.
class ControlPanel : public QWidget
{
    Q_OBJECT

public:
    explicit ControlPanel(core::facade::Facades* core, QWidget* parent = nullptr);
    ~ControlPanel() override;

    void setLayer(int layerId);

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::player_settings
