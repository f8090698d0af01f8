#pragma once

#include "ui/common/dialog_widget.h"

#include <QString>

#include <memory>

namespace ui::dialogs::rtmp_connect {

// The box that tells the user a request to a streaming service failed: a cog picture, the service's message and,
// when the service named a web page (http or https only), a link to possible solutions. Its close and OK buttons
// close it. Built without a parent and shown with showDialog(-1) by its caller, who destroys it afterwards. The
// texts are fixed when the box is built.
class Error : public ui::common::DialogWidget
{
    Q_OBJECT

public:
    Error(QString const& message, QString const& url);
    ~Error() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::rtmp_connect
