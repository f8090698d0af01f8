#pragma once

#include "ui/services.h"

#include <QWidget>

namespace core::facade {
class Facades;
}

namespace ui::video {

class EditBoxControls;

// The backdrop of the compact layout's edit view: a soft gradient with an EditBoxControls card centred on it, sized
// to the composed picture's aspect, and a shadow round the card.
class EditBox : public QWidget
{
public:
    // The services go to the editor's menus.
    EditBox(core::facade::Facades* core, Services const& services, QWidget* parent = nullptr);
    ~EditBox() override;

    class Impl;
    Impl* impl() const;
    EditBoxControls* controls() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Impl* d;
};

} // namespace ui::video
