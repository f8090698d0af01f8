#pragma once

#include "ui/dialogs/rtmp_connect/server_item_base.h"

#include <memory>

namespace core::facade {
class Outputs;
}

namespace ui::dialogs::rtmp_connect {

// The row of the NDI output: it publishes the program's picture and sound on the local network as the NDI source
// "Vezmora NDI" and stops it again, and reads "N watcher(s)" while receivers watch. The output belongs to the
// engine, so every NDI row shows the same output, a row made while it runs starts in its stop state, and a row's
// end stops nothing. It has no edit form. Interface thread only; the facade outlives the row.
class NdiServiceItem : public ServerItemBase
{
    Q_OBJECT

public:
    // The widget is not used: the row is placed by its list.
    explicit NdiServiceItem(core::facade::Outputs* outputs, QWidget* unused = nullptr);
    ~NdiServiceItem() override;

    void startStreaming() override;
    void stopStreaming() override;
    // None: the row never enters an edit form.
    QWidget* createEditWidget() override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::rtmp_connect
