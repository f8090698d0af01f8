#include "ui/controls/text_edit.h"

#include "ui/common/color_table.h"
#include "ui/common/colored_state.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/line_edit/line_edit.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QRegularExpression>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace ui::controls {

namespace {

using ui::common::State;
using ui::common::VisualState;

constexpr int textEditTransitionMs = 200;

// The inner editor. Under a length limit a paste takes in only what the limit leaves room for: a megabyte pasted
// whole would be laid out for many seconds before the limit cut it back.
class LengthBoundEditor : public QTextEdit
{
public:
    int maxLength = -1;

protected:
    void insertFromMimeData(QMimeData const* source) override
    {
        if (maxLength < 0 || !source || !source->hasText()) {
            QTextEdit::insertFromMimeData(source);
            return;
        }
        QTextCursor cursor = textCursor();
        int const kept = document()->characterCount() - 1 - (cursor.selectionEnd() - cursor.selectionStart());
        QString text = source->text();
        int const room = std::max(0, maxLength - kept);
        if (text.size() > room) {
            text.truncate(room);
            // Half of a surrogate pair is no character.
            if (!text.isEmpty() && text.at(text.size() - 1).isHighSurrogate())
                text.chop(1);
        }
        cursor.insertText(text);
        setTextCursor(cursor);
        ensureCursorVisible();
    }
};

} // namespace

class TextEdit::Impl : public QObject
{
public:
    explicit Impl(TextEdit* owner) : q(owner), editor(new LengthBoundEditor())
    {
        editor->document()->setDocumentMargin(0);
        editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        editor->setContextMenuPolicy(Qt::NoContextMenu);

        q->setFocusProxy(editor);
        editor->installEventFilter(this);
        q->setAttribute(Qt::WA_MacShowFocusRect, false);
        q->setFocusPolicy(editor->focusPolicy());
        q->setCursor(Qt::IBeamCursor);

        auto* const layout = new QVBoxLayout();
        layout->setContentsMargins(12_dpx, 7_dpy, 10_dpx, 7_dpy);
        layout->addWidget(editor);
        q->setLayout(layout);

        connect(&ringState, &ui::common::ColoredState::currentColorChanged, q, [this] { q->update(); });
        connect(&backgroundState, &ui::common::ColoredState::currentColorChanged, q, [this] { q->update(); });
        connect(editor, &QTextEdit::textChanged, this, [this] { processText(); });
        connect(editor, &QTextEdit::textChanged, q, &TextEdit::textChanged);
        if (auto* const manager = ui::common::themeManager()) {
            connect(
                manager, &ui::common::theme::ThemeManager::themeChanged, this, [this] { updateStyleSheet(); },
                Qt::QueuedConnection);
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, [this] { updateColors(); });
        }
        updateStyleSheet();
        updateColors();
    }

    ~Impl() override { editor->removeEventFilter(this); }

    void updateStyleSheet()
    {
        std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
        if (!theme)
            return;
        // The text in the colour the single-line fields use: the theme's normal text colour leaves no room between
        // itself and the least readable colour for a placeholder that reads and still looks dimmer than the text.
        // A disabled field shows its text in the theme's disabled text colour, dimmer than at rest.
        QColor const textColor = theme->text().hover(0);
        QString const text = textColor.name();
        QColor const disabledText = theme->text().disabled(0);
        q->setStyleSheet(QStringLiteral("QTextEdit {") + QStringLiteral("background-color: transparent;") +
                         QStringLiteral("color:") + text + QStringLiteral(";") +
                         QStringLiteral("selection-background-color:") + QColor(QStringLiteral("#70B4F0")).name() +
                         QStringLiteral(";") + QStringLiteral("border: none;") + QStringLiteral("}") +
                         QStringLiteral("QTextEdit:disabled {") + QStringLiteral("color:") + disabledText.name() +
                         QStringLiteral(";") + QStringLiteral("}"));
        // The style sheet's text colour also becomes the placeholder's, which would then look like typed text.
        // The placeholder takes the fields' placeholder colour instead, set after the sheet has been applied,
        // which replaces the editor's palette; a disabled field's placeholder dims with its text.
        ui::common::ColorTable const field = theme->controls();
        QPalette palette = editor->palette();
        palette.setColor(
            QPalette::PlaceholderText,
            placeholderColorOn({field.normal(0), field.hover(0), field.pressed(0)}, disabledText, textColor));
        palette.setColor(QPalette::Disabled, QPalette::PlaceholderText, disabledText);
        editor->setPalette(palette);
    }

    void updateColors()
    {
        if (std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme()) {
            editor->setFont(theme->textFont());

            backgroundTable = theme->controls();
            backgroundTable.setStateColors(focusStateId(), backgroundTable.hover(normalStateId()));
            // A field in error shows the pointer and the focus over it as one at rest does.
            backgroundTable.setStateColorsFromTable(errorStateId(), backgroundTable, normalStateId());
            backgroundTable.setStateColorsFromTable(focusErrorStateId(), backgroundTable, focusStateId());
            backgroundState.setTable(backgroundTable);

            QColor const accent = theme->accent().color(State(0, VisualState::normal));
            QColor hidden = accent;
            hidden.setAlpha(0);
            ringTable = ui::common::ColorTable();
            ringTable.setStateColors(normalStateId(), hidden);
            ringTable.setStateColors(focusStateId(), accent);
            ringTable.setStateColors(errorStateId(), theme->errorColor());
            ringTable.setStateColors(focusErrorStateId(), focusErrorColor(theme->errorColor(), theme->text().hover(0)));
            ringState.setTable(ringTable);
        }
        q->update();
    }

    State state() const
    {
        int const id = (editor->hasFocus() ? focusStateId() : normalStateId()) + (error ? errorStateId() : 0);
        VisualState visual = VisualState::normal;
        if (!q->isEnabled())
            visual = VisualState::disabled;
        else if (hovered)
            visual = VisualState::hover;
        return State(id, visual);
    }

    void updateState()
    {
        State const s = state();
        ringState.transToState(s, textEditTransitionMs);
        backgroundState.transToState(s, textEditTransitionMs);
    }

    void replaceText(QString const& text)
    {
        editor->setPlainText(text);
        editor->moveCursor(QTextCursor::End);
    }

    void processText()
    {
        if (emulateLineEdit) {
            QString const plain = editor->toPlainText();
            QString joined = plain;
            joined.remove(QRegularExpression(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]+")));
            if (joined != plain)
                replaceText(joined);
        }
        if (maxLength >= 0) {
            QString text = editor->toPlainText();
            if (text.size() > maxLength) {
                text.truncate(maxLength);
                // Half of a surrogate pair is no character: the limit takes the whole pair off.
                if (!text.isEmpty() && text.at(text.size() - 1).isHighSurrogate())
                    text.chop(1);
                replaceText(text);
            }
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == editor) {
            switch (event->type()) {
            case QEvent::FocusIn:
            case QEvent::FocusOut:
                // The application has moved the focus before it tells the editor, so the state reads the new one.
                updateState();
                break;
            case QEvent::KeyPress: {
                int const key = static_cast<QKeyEvent*>(event)->key();
                if (emulateLineEdit && (key == Qt::Key_Return || key == Qt::Key_Enter))
                    return true;
                break;
            }
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

    TextEdit* q;
    LengthBoundEditor* editor;
    ui::common::ColorTable ringTable;
    ui::common::ColoredState ringState;
    ui::common::ColorTable backgroundTable;
    ui::common::ColoredState backgroundState;
    bool error = false;
    int maxLength = -1;
    bool emulateLineEdit = false;
    bool hovered = false;
};

TextEdit::TextEdit(QWidget* parent) : QWidget(parent), d(nullptr)
{
    // Built in the body: the private part's style sheet and focus settings already send events to this widget.
    d = new Impl(this);
}

TextEdit::~TextEdit()
{
    delete d;
}

void TextEdit::setText(QString const& text)
{
    d->editor->setText(text);
}

void TextEdit::setPlaceholderText(QString const& text)
{
    d->editor->setPlaceholderText(text);
}

QString TextEdit::toPlainText() const
{
    return d->editor->toPlainText();
}

void TextEdit::setAcceptRichText(bool accept)
{
    d->editor->setAcceptRichText(accept);
}

void TextEdit::setError(bool error)
{
    d->error = error;
    d->updateState();
}

bool TextEdit::isError() const
{
    return d->error;
}

void TextEdit::setMaxLength(int length)
{
    d->maxLength = length;
    d->editor->maxLength = length;
}

int TextEdit::maxLength() const
{
    return d->maxLength;
}

void TextEdit::setEmulateLineEdit(bool emulate)
{
    d->emulateLineEdit = emulate;
}

bool TextEdit::emulatedLineEdit() const
{
    return d->emulateLineEdit;
}

void TextEdit::moveCursor(MoveOperation operation)
{
    if (operation == MoveOperation::Start)
        d->editor->moveCursor(QTextCursor::Start);
    else if (operation == MoveOperation::End)
        d->editor->moveCursor(QTextCursor::End);
}

int TextEdit::normalStateId()
{
    return 0;
}

int TextEdit::focusStateId()
{
    return 1;
}

int TextEdit::errorStateId()
{
    return 2;
}

int TextEdit::focusErrorStateId()
{
    return 3;
}

int TextEdit::readonlyStateId()
{
    return 4;
}

void TextEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        QPoint const inViewport = d->editor->viewport()->mapFrom(this, event->pos());
        d->editor->setTextCursor(d->editor->cursorForPosition(inViewport));
    }
    QWidget::mousePressEvent(event);
}

void TextEdit::enterEvent(QEvent* event)
{
    d->hovered = true;
    d->updateState();
    QWidget::enterEvent(event);
}

void TextEdit::leaveEvent(QEvent* event)
{
    d->hovered = false;
    d->updateState();
    QWidget::leaveEvent(event);
}

void TextEdit::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);

    QRectF const contents = contentsRect();
    // Six points, like every other field's corners, so that the rounding keeps its look at any DPI.
    double const r = std::min({contents.width() / 2.0, contents.height() / 2.0, double(6_dpx)});
    painter.setBrush(d->backgroundState.currentColor());
    painter.drawRoundedRect(contents, r, r);

    double const ringX = 2_dpx;
    double const ringY = 2_dpy;
    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    ring.addRoundedRect(contents, r, r);
    ring.addRoundedRect(contents.adjusted(ringX, ringY, -ringX, -ringY), std::max(r - ringX, 0.0),
                        std::max(r - ringY, 0.0));
    painter.fillPath(ring, d->ringState.currentColor());
}

void TextEdit::changeEvent(QEvent* event)
{
    if (d && event->type() == QEvent::EnabledChange)
        d->updateState();
    QWidget::changeEvent(event);
}

} // namespace ui::controls

#include "moc_text_edit.cpp"
