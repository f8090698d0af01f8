#pragma once

#include "ui/controls/frame.h"

#include <memory>

namespace ui::dialogs::about {

// The installation's support identifier with a button that copies it; the button reads "Copied" while the
// clipboard holds the identifier, whoever put it there.
class SupportId : public ui::controls::Frame
{
public:
    explicit SupportId(QWidget* parent);
    ~SupportId() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::about
