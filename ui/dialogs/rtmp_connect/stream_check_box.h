#pragma once

#include "ui/controls/check_box.h"

#include <memory>

namespace ui::dialogs::rtmp_connect {

// A check box that starts (checking) and stops (unchecking) a stream; its themed tool tip says which a click does
// ("Start stream" or "Stop stream") and shows while the pointer is over it. Users connect to clicked. Interface
// thread only.
class StreamCheckBox : public ui::controls::CheckBox
{
    Q_OBJECT

public:
    StreamCheckBox();
    ~StreamCheckBox() override;

    // The text the tool tip reads now, for tests.
    QString toolTipText() const;

protected:
    void onStateChanged(ui::common::State const& state) override;
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::rtmp_connect
