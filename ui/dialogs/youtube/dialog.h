#pragma once

#include "ui/common/dialog_widget.h"
#include "ui/dialogs/youtube/info.h"

#include <memory>

namespace ui::dialogs::youtube {

// Adds a web video by its address: checks the form as the user types, looks the video up on a pool thread and shows
// what it found, with the quality picked on the thumbnail. It adds nothing itself: after an accepted showDialog()
// the opener reads info() and builds the source from it.
class Dialog : public ui::common::DialogWidget
{
    Q_OBJECT

public:
    Dialog();
    ~Dialog() override;

    // Accepts only while the video info page is on show (OK enabled); otherwise nothing happens.
    void accept() override;

    Info info() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::youtube
