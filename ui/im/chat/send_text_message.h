#pragma once

#include <QWidget>

#include <memory>

namespace ui::im {

class ChatTextEdit;

// The input bar under a conversation: the text edit (up to 10,000 characters) and a send button that shows while
// the edit holds any text.
class SendTextMessage : public QWidget
{
    Q_OBJECT

public:
    explicit SendTextMessage(QWidget* parent = nullptr);
    ~SendTextMessage() override;

    ChatTextEdit* edit() const;
    // The send button; hidden while the edit is empty.
    QWidget* sendButton() const;

signals:
    // The trimmed, non-empty text of a send.
    void messageSended(QString const& message);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
