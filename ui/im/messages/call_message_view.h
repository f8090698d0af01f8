#pragma once

#include "ui/im/messages/abstract_message.h"

#include "libcore/im/message_extension.h"

namespace ui::im {

// The item of a call record: icon, arrow, the call text and "hh:mm, duration".
class CallMessageView : public AbstractMessage
{
public:
    CallMessageView();
    ~CallMessageView() override;

    void updateSize(std::shared_ptr<core::im::Message> const& message, int width) override;
    void draw(QPainter* painter, QStyleOptionViewItem const& option) override;
    QSize size() const override;

    QString title() const;
    QString details() const;
    core::im::MessageCallInfo::Status status() const;
    // The arrow icon's state for this call.
    int arrowState() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
