#pragma once

#include <QTextEdit>

#include <memory>

namespace ui::im {

// The multi-line plain-text input of a conversation. Enter (also on the keypad) sends, Shift+Return and
// Ctrl+Return break the line, Tab does nothing. A send drops leading and trailing white space and reports only a
// text that is left non-empty; the edit is emptied either way. With a length limit a longer text (a paste) keeps
// its first characters, and typing into a full text leaves it as it was. The edit grows with its text up to its
// maximum height.
class ChatTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit ChatTextEdit(QWidget* parent = nullptr);
    ~ChatTextEdit() override;

    // The most characters the text may hold; 0 or less: no limit.
    void setMaxTextLength(int length);
    int maxTextLength() const;

    // Sends the trimmed text when there is any, and empties the edit.
    void sendMessage();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void messageSended(QString const& message);
    // After every accepted change, with the whole text.
    void messageUpdated(QString const& newMessage);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A paste or a drop that would pass the limit is cut before it reaches the document, so that a megabyte on the
    // clipboard is never laid out.
    void insertFromMimeData(QMimeData const* source) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
