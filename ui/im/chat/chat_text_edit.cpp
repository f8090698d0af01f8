/*
 * Keeps a plain-text input within its length limit and turns Enter into a send. Typing and pasting
 * both end in textChanged, where Impl::onTextChanged either accepts the text, remembers it in
 * lastAccepted and reports it, or puts back a text that fits. insertFromMimeData reads
 * lastAccepted too and cuts an oversized paste beforehand. A send trims a copy of the text, emits
 * it and then clears the edit, which takes the same path with an empty text.
 */
#include "ui/im/chat/chat_text_edit.h"

#include "ui/common/types/dpi.h"
#include "ui/fonts.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QShortcut>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace ui::im {

namespace {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

// The first `length` characters of the text, one fewer where the cut would split a surrogate pair, so that a
// shortened text never ends in half a character.
QString chatTextPrefix(QString const& text, int length)
{
    // With length 3 and a text of a, b and an emoji (four units), positions 2 and 3 hold the two
    // halves, so the cut moves to 2 and gives "ab".
    if (length > 0 && length < text.size() && text.at(length - 1).isHighSurrogate() && text.at(length).isLowSurrogate())
        --length;
    return text.left(length);
}

} // namespace

class ChatTextEdit::Impl : public QObject
{
public:
    explicit Impl(ChatTextEdit* edit) : edit(edit) {}

    int documentHeight() const { return std::max(0, int(std::lround(edit->document()->size().height()))); }

    // Re-reads the document's height; a change makes the edit ask its layout for another size.
    void followDocumentHeight()
    {
        int const height = documentHeight();
        if (height == lastHeight)
            return;
        lastHeight = height;
        edit->updateGeometry();
    }

    // Runs nested when it replaces the text itself: the inner call accepts the shorter text and
    // emits messageUpdated, so the outer one returns without doing either. With a limit of 5 and
    // "abcde" accepted, typing X after b gives "abXcde" and "abcde" comes back; with only "abc"
    // accepted, a jump to "abcdefg" is cut to "abcde".
    void onTextChanged()
    {
        QString const text = edit->toPlainText();
        if (maxLength > 0 && text.size() > maxLength) {
            // Setting the text raises textChanged again, which accepts it.
            if (lastAccepted.size() == maxLength)
                edit->setPlainText(lastAccepted);
            else
                edit->setPlainText(chatTextPrefix(text, maxLength));
            edit->moveCursor(QTextCursor::End);
            return;
        }
        followDocumentHeight();
        if (maxLength > 0)
            lastAccepted = text;
        emit edit->messageUpdated(text);
    }

    bool isFull() const { return maxLength > 0 && edit->toPlainText().size() >= maxLength; }

    ChatTextEdit* const edit;
    int lastHeight = 0;
    // Without the multiline option ^ and $ stand for the ends of the whole text, so inner lines
    // keep their indentation.
    QRegularExpression const trailingSpace{QStringLiteral("(\\s*$)")};
    QRegularExpression const leadingSpace{QStringLiteral("(^\\s*)")};
    int maxLength = 0;
    QString lastAccepted;
};

ChatTextEdit::ChatTextEdit(QWidget* parent) : QTextEdit(parent), d(std::make_unique<Impl>(this))
{
    setStyleSheet(QStringLiteral("QTextEdit {"
                                 "background-color: transparent;"
                                 "color:#000000;"
                                 "selection-background-color:#a9d1ff;"
                                 "border: none;"
                                 "}"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAcceptRichText(false);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(int(DPIX(220)), int(DPIY(20)));
    setMaximumHeight(int(DPIY(155)));
    // The hinted width is ignored and the hinted height is a lower bound, which lets the edit grow
    // with its document.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    setFont(ui::fonts::regularPx(int(DPIY(14))));
    d->lastHeight = d->documentHeight();

    connect(this, &QTextEdit::textChanged, d.get(), &Impl::onTextChanged);

    auto* const lineBreak = new QShortcut(QKeySequence(Qt::CTRL + Qt::Key_Return), this);
    lineBreak->setContext(Qt::WindowShortcut);
    connect(lineBreak, &QShortcut::activated, this, [this] {
        // The shortcut fires for focus anywhere in the window, hence the focus test.
        if (!hasFocus() || d->isFull())
            return;
        insertPlainText(QStringLiteral("\n"));
    });
}

ChatTextEdit::~ChatTextEdit()
{
    // The document's last change must not reach an Impl that is gone.
    disconnect(this, &QTextEdit::textChanged, d.get(), &Impl::onTextChanged);
}

void ChatTextEdit::setMaxTextLength(int length)
{
    d->maxLength = std::max(0, length);
    // The present text becomes the one that an overflow is compared with; without a limit nothing
    // is remembered.
    d->lastAccepted = d->maxLength > 0 ? toPlainText() : QString();
}

int ChatTextEdit::maxTextLength() const
{
    return d->maxLength;
}

void ChatTextEdit::sendMessage()
{
    QString text = toPlainText();
    text.remove(d->leadingSpace);
    text.remove(d->trailingSpace);
    if (!text.isEmpty())
        emit messageSended(text);
    clear();
}

QSize ChatTextEdit::sizeHint() const
{
    QSizeF const size = document()->size();
    return QSize(int(std::lround(size.width())), std::max(0, int(std::lround(size.height()))));
}

QSize ChatTextEdit::minimumSizeHint() const
{
    return sizeHint();
}

void ChatTextEdit::keyPressEvent(QKeyEvent* event)
{
    Qt::KeyboardModifiers const modifiers = event->modifiers();
    // An exact comparison: Enter on the keypad carries KeypadModifier as well, so it still reaches
    // the switch and sends.
    if (modifiers == Qt::ShiftModifier || modifiers == Qt::ControlModifier) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        sendMessage();
        event->accept();
        return;
    case Qt::Key_Tab:
        event->accept();
        return;
    default:
        QTextEdit::keyPressEvent(event);
    }
}

void ChatTextEdit::insertFromMimeData(QMimeData const* source)
{
    if (d->maxLength <= 0 || !source || !source->hasText()) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    if (d->lastAccepted.size() == d->maxLength) {
        // A full text stays as it is, as it does for typing.
        moveCursor(QTextCursor::End);
        return;
    }
    QString const pasted = source->text();
    QTextCursor const cursor = textCursor();
    QString const text = toPlainText();
    int const start = std::min(cursor.selectionStart(), int(text.size()));
    int const end = std::min(cursor.selectionEnd(), int(text.size()));
    // The selection is replaced, so its length is taken off first. With a limit of 10, "abcdefgh"
    // with "cd" selected and "12345" pasted, 8 - 2 + 5 = 11 is too long, and "ab12345efgh" is cut
    // to "ab12345efg".
    if (text.size() - (end - start) + pasted.size() <= d->maxLength) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    // The result as the paste would make it, cut at its end; the length check then accepts it.
    QString const result = text.left(start) + pasted + text.mid(end);
    setPlainText(chatTextPrefix(result, d->maxLength));
    moveCursor(QTextCursor::End);
}

void ChatTextEdit::resizeEvent(QResizeEvent* event)
{
    d->followDocumentHeight();
    QTextEdit::resizeEvent(event);
}

} // namespace ui::im

#include "moc_chat_text_edit.cpp"
