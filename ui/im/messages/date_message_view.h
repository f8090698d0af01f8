#pragma once

#include "ui/im/messages/abstract_message.h"

namespace ui::im {

class MessageDelegate;

// The item of a date row: the day ("MMMM dd" in the interface language) on a dark pill in the middle.
class DateMessageView : public AbstractMessage
{
public:
    explicit DateMessageView(MessageDelegate* delegate);
    ~DateMessageView() override;

    void updateSize(std::shared_ptr<core::im::Message> const& message, int width) override;
    void draw(QPainter* painter, QStyleOptionViewItem const& option) override;
    QSize size() const override;

    QString dateText() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
