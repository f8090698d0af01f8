#pragma once

#include "ui/im/messages/abstract_message.h"

namespace ui::im {

class MessageDelegate;

// The item of a text message (and of a contact card's text): the text laid out at three quarters of the viewport
// width as plain text, its links, the time beside the text or in its last line, and a mouse selection shared by
// all text items so that it can span rows.
class TextMessage : public AbstractMessage
{
public:
    explicit TextMessage(MessageDelegate* delegate);
    ~TextMessage() override;

    // Texts longer than this are laid out up to it, followed by an ellipsis: laying out a megabyte would stall the
    // chat for seconds.
    static constexpr int maxLaidOutLength = 16384;

    void updateSize(std::shared_ptr<core::im::Message> const& message, int width) override;
    void draw(QPainter* painter, QStyleOptionViewItem const& option) override;
    QSize size() const override;
    QCursor cursor() const override;
    QString selected() const override;
    void mouseButtonPress(QMouseEvent* event) override;
    void mouseMove(QMouseEvent* event) override;
    void mouseButtonDblClick(QMouseEvent* event) override;
    void mouseButtonRelease(QMouseEvent* event) override;

    // The text as laid out (a no-break space on every empty line).
    QString laidOutText() const;
    // Where the time label went: beside the text (widening the bubble) or into the last line.
    bool timeBesideText() const;

    // Ends the selection shared by all text items.
    static void clearSelection();
    // Whether a press on the point of the last double click now selects its line (for 500 ms after it).
    static bool lineClickPending();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
