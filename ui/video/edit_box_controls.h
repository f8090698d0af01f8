#pragma once

#include "ui/services.h"

#include <QWidget>

namespace core::facade {
class Facades;
}

namespace ui::video {

class EditBoxRenderer;

// A white rounded card round an EditBoxRenderer of the previewed scene, with the title, a close button that ends
// the editing and a "Trans" button that takes the edited scene live with the current transition.
class EditBoxControls : public QWidget
{
public:
    EditBoxControls(core::facade::Facades* core, Services const& services, QWidget* parent = nullptr);
    ~EditBoxControls() override;

    EditBoxRenderer* renderer() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::video
