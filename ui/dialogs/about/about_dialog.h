#pragma once

#include "ui/common/dialog_widget.h"

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::dialogs::about {

// The product's logo and installed version, a check for a newer version made once per opening (whose result
// offers the download page), the support identifier with a copy button, and links to the web site, the terms of
// service, the privacy policy and the feedback page.
class Dialog : public ui::common::DialogWidget
{
    Q_OBJECT

public:
    // Over these facades; without them (null) the version is not checked.
    explicit Dialog(core::facade::Facades* core);
    ~Dialog() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// Opens the dialog over these facades modally and returns once it has been closed and deleted. While a dialog
// opened this way is on screen, a further call does nothing.
void showAboutDialog(core::facade::Facades* core);

} // namespace ui::dialogs::about
