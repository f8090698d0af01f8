#pragma once

#include <QListView>

#include <memory>

namespace core::facade {
class Messaging;
}

namespace ui::im {

class MessageDelegate;

// The rows of one conversation (a ChatModel) over a tiled background. Scrolling to the very top asks for older
// messages once per scroll step that ends there, and so does a conversation too short to scroll once after each
// change of its rows; rows put in above keep the rows in sight where they were. After each paint the newest painted
// message is reported once when it is still unread, so that it and everything older can be marked read.
class ChatView : public QListView
{
    Q_OBJECT

public:
    // The facade names the senders in copied text; null shows the rows without names.
    explicit ChatView(core::facade::Messaging* messaging, QWidget* parent = nullptr);
    ~ChatView() override;

    MessageDelegate* messageDelegate() const;

signals:
    void renderedLastUnreadMsg(QString const& channelId, qulonglong messageId);
    void requestMessagesForContact();

public slots:
    // Forgets the scroll bookkeeping, the reported message and the delegate's items (on the model's reset).
    void resetView();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void rowsInserted(QModelIndex const& parent, int start, int end) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
