/*
 * Runs a single-line text field: keys, mouse and clipboard edit one string, which a child renderer
 * draws over a background painted here. The public methods and the Qt events lean on a private
 * object that holds the text, the cursor, the selector and the colour tables. An edit by the user
 * is built on a copy and put to the validator; once accepted it is stored, the cursor and the
 * selector learn the new length, the display is refreshed and the change is reported. setText()
 * and clear() store without reporting. The error, read-only, focus and pointer flags combine into
 * one state, and that state picks the colours, which either glide or jump.
 */
#include "ui/controls/line_edit/line_edit.h"

#include "ui/common/color_table.h"
#include "ui/common/contrast.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/controls/line_edit/text_cursor.h"
#include "ui/controls/line_edit/text_renderer.h"
#include "ui/controls/line_edit/text_selector.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"
#include "ui/fonts.h"
#include "ui/helpers/animation/color.h"
#include "ui/helpers/dpi.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QValidator>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace ui::controls {

namespace {

using ui::common::State;
using ui::common::VisualState;

// Length of the glides that moveToState() starts; applyState() sets its colours without one.
constexpr int stateTransitionMs = 200;

// True where position falls between the two halves of one character. For a text that is a single
// such pair (size 2) that is position 1; 0 and 2 are proper boundaries.
bool inSurrogatePair(QString const& text, int position)
{
    return position > 0 && position < text.size() && text.at(position - 1).isHighSurrogate() &&
           text.at(position).isLowSurrogate();
}

// Control characters that some key combinations carry as their text are not typed into a single-line field.
bool isTypedText(QString const& text)
{
    // The loop below finds nothing wrong with an empty text, so keys that carry none are turned
    // away here.
    if (text.isEmpty())
        return false;
    for (QChar const c : text) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// Goes from one colour to the other channel by channel: t = 0 gives from, t = 1 gives to. Alpha is
// not carried over, so the result is opaque.
QColor mixed(QColor const& from, QColor const& to, double t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                            from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t);
}

// What a placeholder's colour asks of its ground. The light text face keeps about three quarters of its colour's
// contrast in general, but at the smallest sizes dark strokes on a light ground keep barely seven tenths: a third
// more than text in general would then fall short there.
double constexpr placeholderContrast = 7.0;

} // namespace

// Walks from disabledText (step 0) towards text (step 64) and stops at the first colour that
// reaches the contrast on all the grounds, which keeps the placeholder as faint as readability
// allows. If no step reaches it, the loop runs out and the result is text itself. With no grounds
// the very first colour passes.
QColor placeholderColorOn(std::initializer_list<QColor> grounds, QColor const& disabledText, QColor const& text)
{
    // Fine steps: each one past the least readable colour brings the placeholder closer to the text's look.
    int const steps = 64;
    QColor chosen = disabledText;
    for (int step = 0; step <= steps; ++step) {
        chosen = mixed(disabledText, text, double(step) / steps);
        if (std::all_of(grounds.begin(), grounds.end(), [&](QColor const& ground) {
                return common::contrastRatio(chosen, ground) >= placeholderContrast;
            }))
            break;
    }
    return chosen;
}

// A third of the way from the error colour to the text's, so a focused field in error differs from
// an unfocused one. A channel of 0.9 in error and 0.3 in text becomes 0.7.
QColor focusErrorColor(QColor const& error, QColor const& text)
{
    return mixed(error, text, 1.0 / 3.0);
}

// The field's private part. It is a QObject so that it can be the context of the theme and menu
// connections, which end with it, and the parent of the validator.
class LineEdit::LineEditImpl : public QObject
{
public:
    // The renderer is made before the first onThemeChanged(), which hands it colours and a state.
    // It gets pointers to the cursor and the selector held here, so it must not outlive this
    // object.
    explicit LineEditImpl(LineEdit* owner) : q(owner)
    {
        q->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout = new QHBoxLayout(q);
        renderer = new TextRenderer(q, &cursor, &selector);
        layout->addWidget(renderer, 1);
        updateMargins();

        tripleClickTimer.setSingleShot(true);

        // Without a theme manager the field still runs, but does not follow later theme changes.
        if (auto* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, [this] { onThemeChanged(); });
        // Called once by hand, so that the field has its colours and state before any theme change
        // is signalled.
        onThemeChanged();

        // Both colours are read in paintEvent(), so each step of a glide has to ask for a repaint.
        connect(&currentBackground, &ui::helpers::animation::Color::changed, q, [this] { q->update(); });
        connect(&currentFocusFrame, &ui::helpers::animation::Color::changed, q, [this] { q->update(); });

        q->setFocusPolicy(Qt::StrongFocus);
        q->setCursor(Qt::IBeamCursor);
    }

    // When the field is destroyed, ~LineEdit() has already deleted the renderer and set the
    // pointer to null, and the delete below then does nothing.
    ~LineEditImpl() override
    {
        currentBackground.stop();
        currentFocusFrame.stop();
        // The renderer reads the cursor and the selector, which go with this object.
        delete renderer;
    }

    // Reads prefix and postfix, so the setters call it after they have stored the new widget. A
    // prefix decides the margins even when there is a postfix too.
    void updateMargins()
    {
        if (prefix) {
            layout->setContentsMargins(ui::helpers::considerDpi(QMargins(8, 4, 5, 4)));
            layout->setSpacing(ui::helpers::considerDpiX(6));
        } else if (postfix) {
            layout->setContentsMargins(ui::helpers::considerDpi(QMargins(12, 4, 8, 4)));
            layout->setSpacing(0);
        } else {
            layout->setContentsMargins(ui::helpers::considerDpi(QMargins(8, 4, 8, 4)));
            layout->setSpacing(0);
        }
    }

    // Puts the widget left of the text, with no stretch of its own so that the renderer takes the
    // spare width. The widget it replaces is destroyed; null just removes the present one.
    void setPrefixWidget(QWidget* widget)
    {
        // Setting the same widget again must end here: the steps below would schedule it for
        // deletion and then put it back into the layout.
        if (widget == prefix)
            return;
        if (prefix) {
            layout->removeWidget(prefix);
            prefix->deleteLater();
        }
        prefix = widget;
        if (prefix)
            layout->insertWidget(0, prefix, 0);
        updateMargins();
    }

    // The counterpart of setPrefixWidget() for the right edge, with the same rules: the replaced
    // widget is destroyed, null removes it, and the present one set again changes nothing.
    void setPostfixWidget(QWidget* widget)
    {
        if (widget == postfix)
            return;
        if (postfix) {
            layout->removeWidget(postfix);
            postfix->deleteLater();
        } else {
            // Keeps the postfix at the right edge however wide the text is drawn.
            layout->addStretch();
        }
        postfix = widget;
        if (postfix)
            layout->addWidget(postfix, 0, Qt::AlignRight);
        updateMargins();
    }

    // Whether the field may hold candidate. The empty field is always allowed, as clear() and setText("") make
    // it: a field the user cannot empty could not be typed anew.
    bool acceptable(QString const& candidate) const
    {
        // An emptied field skips the validator, so deleting the last character works even where
        // the validator refuses an empty text.
        if (!validator || candidate.isEmpty())
            return true;
        // validate() takes its arguments by reference and may change them, so it works on a copy.
        // Anything but Acceptable is a refusal: a validator that calls a half-typed text
        // Intermediate keeps the user from typing through it.
        QString probe = candidate;
        int position = 0;
        return validator->validate(probe, position) == QValidator::Acceptable;
    }

    bool isSeparator(int position) const { return separators.contains(position); }

    // Steps the cursor over separators in the direction it moved, so that it never rests on one inside the text.
    void skipSeparators(int direction)
    {
        // With separators at 2 and 3 in a longer text, a cursor that comes to 2 moving right ends
        // at 4. The start and the end of the text stop the walk, and so does a cursor that cannot
        // move.
        while (direction != 0 && isSeparator(cursor.position()) && !cursor.isStart() && !cursor.isEnd()) {
            if (!cursor.moveTo(direction))
                break;
        }
    }

    // Rebuilds the colour tables from the current theme, so colours given through the setters last
    // until the next theme change. Without a theme the present tables stay and just the state is
    // applied again.
    void onThemeChanged()
    {
        if (std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme()) {
            backgroundColors = theme->controls();
            // The theme's table has the hover and pressed grounds of the field at rest only; a focused field and one
            // in error show the pointer over them alike. A read-only field keeps the look of one at rest.
            for (int id : {focusStateId(), errorStateId(), focusErrorStateId()})
                backgroundColors.setStateColorsFromTable(id, backgroundColors, normalStateId());

            QColor const accent = theme->accent().color(State(0, VisualState::normal));
            // At rest the frame has the accent's own hue with no opacity, so a glide to the
            // focused state fades it in rather than passing through other colours.
            QColor hiddenAccent = accent;
            hiddenAccent.setAlpha(0);
            // Starts from an empty table, so nothing of the former theme stays. The read-only id
            // gets no entry here and falls back to the hidden frame of id 0.
            focusFrameColors = ui::common::ColorTable();
            focusFrameColors.setStateColors(normalStateId(), hiddenAccent);
            focusFrameColors.setStateColors(focusStateId(), accent);
            focusFrameColors.setStateColors(errorStateId(), theme->errorColor());

            borderColor = theme->second().color(State(0, VisualState::disabled));

            ui::common::ColorTable const themeText = theme->text();
            QColor const text = themeText.hover(0);
            focusFrameColors.setStateColors(focusErrorStateId(), focusErrorColor(theme->errorColor(), text));

            // Every state has its own entries, so that a disabled field is drawn in the disabled colours whichever
            // state it is in: a table falls back to the normal colour of State(0), not to its disabled one.
            QColor const disabledText = themeText.disabled(0);
            // Entries for normal, hover, pressed and disabled in that order; the first three share
            // one colour, so the text does not change under the pointer.
            ui::common::ColorTable textColors;
            textColors.setStateColors(normalStateId(), text, text, text, disabledText);
            // Checked against the resting, hovered and pressed grounds together, so the
            // placeholder stays equally readable while the pointer is over the field or a button
            // is down.
            QColor const placeholder =
                placeholderColorOn({backgroundColors.normal(0), backgroundColors.hover(0), backgroundColors.pressed(0)},
                                   disabledText, text);
            ui::common::ColorTable placeholderColors;
            placeholderColors.setStateColors(normalStateId(), placeholder, placeholder, placeholder, disabledText);
            // Copies the entries of id 0 to ids 1 to 4. This relies on focusStateId() being the
            // lowest and readonlyStateId() the highest of the consecutive ids after 0.
            for (int id = focusStateId(); id <= readonlyStateId(); ++id) {
                textColors.setStateColorsFromTable(id, textColors, normalStateId());
                placeholderColors.setStateColorsFromTable(id, placeholderColors, normalStateId());
            }
            renderer->setTextColors(textColors);
            renderer->setPlaceholderTextColors(placeholderColors);
            renderer->setCursorColor(theme->icon().color(State(0, VisualState::normal)));
        }
        // The colours jump here: the old ones belong to the former theme, and a glide from them
        // would mix the two looks.
        applyState();
        q->update();
    }

    // Derives the state anew from the flags and Qt's focus instead of storing it. An error
    // outranks read-only, which outranks focus; disabled outranks pressed, which outranks hover. A
    // focused read-only field in error under the pointer gives State(3, hover), and without the
    // error State(4, hover).
    State state() const
    {
        int id = normalStateId();
        if (error)
            id = q->hasFocus() ? focusErrorStateId() : errorStateId();
        else if (readonly)
            id = readonlyStateId();
        else if (q->hasFocus())
            id = focusStateId();

        VisualState visual = VisualState::normal;
        if (!q->isEnabled())
            visual = VisualState::disabled;
        else if (mousePressed)
            visual = VisualState::pressed;
        else if (mouseHovering)
            visual = VisualState::hover;
        return State(id, visual);
    }

    // To be called after any change of a flag that state() reads. The frame and the background
    // glide, while the renderer is given the new state at once.
    void moveToState()
    {
        State const s = state();
        currentFocusFrame.transToColor(focusFrameColors.color(s), stateTransitionMs);
        currentBackground.transToColor(backgroundColors.color(s), stateTransitionMs);
        renderer->setState(s);
    }

    // Like moveToState() but without the glide, for when the colour tables themselves have
    // changed.
    void applyState()
    {
        State const s = state();
        currentFocusFrame.setColor(focusFrameColors.color(s));
        currentBackground.setColor(backgroundColors.color(s));
        renderer->setState(s);
    }

    // One star for each UTF-16 unit, so the shown text is as long as the real one and a position
    // in either means the same place; positionAt() relies on that. A character made of a surrogate
    // pair shows as two stars.
    QString shownText() const { return echoMode == EchoMode::Password ? QString(text.size(), QLatin1Char('*')) : text; }

    // The renderer holds what it was last given, so a change of the text, the placeholder or the
    // echo mode has to come through here to be seen. The placeholder is handed over in clear in
    // password mode too, and the cursor is locked while it stands in for the text.
    void refreshDisplay()
    {
        if (text.isEmpty() && !placeholder.isEmpty()) {
            cursor.lock();
            renderer->setPlaceholderRender(true);
            renderer->setText(placeholder);
        } else {
            renderer->setPlaceholderRender(false);
            cursor.unlock();
            renderer->setText(shownText());
        }
    }

    // The cursor and the selector do not read text themselves. After each change of text they must
    // be told its length before a new position is set.
    void setLengths()
    {
        cursor.setLength(text.size());
        selector.setLength(text.size());
    }

    // A selection that is cleared starts again from the cursor, so that Shift selects from there.
    void anchorAtCursor()
    {
        selector.clear();
        selector.begin(cursor.position());
    }

    // Tells of edits made by the user. setText() and clear() leave it out, so a listener that sets
    // the text in reply does not call itself.
    void reportEdit()
    {
        q->textChangedEvent();
        emit q->textChanged();
    }

    // Replaces the whole text after an edit of the user's (a word deleted, a selection cut): the field reports it
    // like every other change the user makes.
    void replaceTextByUser(QString const& newText, int newPosition)
    {
        text = newText;
        setLengths();
        cursor.setPosition(newPosition);
        anchorAtCursor();
        refreshDisplay();
        q->update();
        // Reported last, when text, cursor, selection and display agree, since a listener may read
        // or change any of them.
        reportEdit();
    }

    // Empties the field without reporting it, and works on a read-only field too.
    void clear()
    {
        text.clear();
        selector.clear();
        // The cursor goes back to the start before the length drops to 0, so it does not point
        // past the end in between.
        cursor.setPosition(0);
        setLengths();
        cursor.setPosition(0);
        refreshDisplay();
        q->update();
    }

    // Sets the text from the program: read-only does not stop it, maxLength is not consulted, and
    // no change is reported. A text the validator refuses leaves the old one in place without
    // notice.
    void setText(QString const& newText)
    {
        if (newText == text)
            return;
        if (newText.isEmpty()) {
            clear();
            return;
        }
        if (!acceptable(newText))
            return;
        text = newText;
        refreshDisplay();
        setLengths();
        cursor.setPosition(cursor.position());
        anchorAtCursor();
        q->update();
    }

    // Typed or pasted text replaces the selection, if any, and goes in at the cursor. The result is checked as a
    // whole, so that typing over a selection is one edit that the limits and the validator judge once.
    bool typeText(QString const& inserted)
    {
        if (readonly || inserted.isEmpty())
            return false;
        // Everything up to the last check works on a copy, so a refusal leaves the text, the
        // cursor and the selection as they were.
        QString copy = text;
        int position = cursor.position();
        if (selector.isSelected()) {
            position = selector.left();
            copy.remove(position, selector.right() - position);
        }
        // In insert mode one typed character overwrites the one at the cursor: "abcd" with the
        // cursor at 1 and "x" typed gives "axcd". Longer insertions, and typing at the end,
        // overwrite nothing.
        if (insertMode && inserted.size() == 1 && position < copy.size())
            copy.remove(position, 1);
        // A limit of 0 means none. The selection is already out of copy: with a limit of 5 and two
        // of five characters selected, an insertion of 2 fits and one of 3 is refused whole.
        if (maxLength > 0 && unsigned(copy.size()) + unsigned(inserted.size()) > maxLength)
            return false;
        copy.insert(position, inserted);
        if (!acceptable(copy))
            return false;
        text = copy;
        setLengths();
        refreshDisplay();
        cursor.setPosition(position);
        selector.clear();
        // Listeners run here while the cursor still stands before the inserted text; it moves past
        // it afterwards, relative to where it then is.
        reportEdit();
        cursor.moveTo(inserted.size());
        skipSeparators(1);
        anchorAtCursor();
        q->update();
        return true;
    }

    // Returns true only if text was removed. Where the validator refuses the rest, both the text
    // and the selection stay.
    bool deleteSelectedText()
    {
        if (!selector.isSelected() || readonly)
            return false;
        int const left = selector.left();
        QString const rest = QString(text).remove(left, selector.right() - left);
        if (!acceptable(rest))
            return false;
        replaceTextByUser(rest, left);
        return true;
    }

    // The character at the cursor; a surrogate pair goes as one, never half of it.
    bool deleteCharacterAtCursor()
    {
        int const position = cursor.position();
        if (readonly || position >= text.size())
            return false;
        // With the cursor before a pair, position + 1 lies between its halves, so two units go;
        // otherwise one.
        int const count = inSurrogatePair(text, position + 1) ? 2 : 1;
        QString const rest = QString(text).remove(position, count);
        if (!acceptable(rest))
            return false;
        // The cursor keeps its position, as what followed the removed character moves up to it.
        // backspace() builds on this.
        text = rest;
        setLengths();
        refreshDisplay();
        reportEdit();
        anchorAtCursor();
        q->update();
        return true;
    }

    // Removes the selection if there is one. Otherwise it steps back over one character and
    // deletes the one now at the cursor: in "ab" with the cursor at 2 it goes to 1 and removes
    // "b".
    bool backspace()
    {
        if (selector.isSelected())
            return deleteSelectedText();
        if (cursor.isStart() || readonly)
            return false;
        // After a pair the cursor must step back two units, or the deletion would start in the
        // middle of the character.
        int const step = inSurrogatePair(text, cursor.position() - 1) ? 2 : 1;
        cursor.moveTo(-step);
        if (deleteCharacterAtCursor())
            return true;
        // The deletion was refused, so the cursor returns to where it was and the key has no
        // effect.
        cursor.moveTo(step);
        return false;
    }

    // Skips the spaces before the cursor, then the word before them: "one two  " with the cursor
    // at 9 goes back to 7, then to 4, and leaves "one ". The selection plays no part in what is
    // removed.
    void deleteWordBefore()
    {
        if (readonly)
            return;
        int const position = cursor.position();
        int start = position;
        while (start > 0 && text.at(start - 1).isSpace())
            --start;
        while (start > 0 && !text.at(start - 1).isSpace())
            --start;
        if (start == position)
            return;
        QString const rest = QString(text).remove(start, position - start);
        if (acceptable(rest)) {
            replaceTextByUser(rest, start);
        } else {
            // The cursor goes to the word's start all the same, so that the key visibly did something.
            cursor.setPosition(start);
            anchorAtCursor();
            q->update();
        }
    }

    // Removes one run of a kind, either spaces or a word, from the cursor on: in "one  two" at 0
    // the first call takes "one" and the next the two spaces. A refusal by the validator leaves
    // everything as it was.
    void deleteWordAfter()
    {
        int const position = cursor.position();
        if (readonly || position >= text.size())
            return;
        bool const space = text.at(position).isSpace();
        int end = position;
        while (end < text.size() && text.at(end).isSpace() == space)
            ++end;
        QString const rest = QString(text).remove(position, end - position);
        if (acceptable(rest))
            replaceTextByUser(rest, position);
    }

    // Cut from the real text, not from the stars; copy() is what holds a password back from the
    // clipboard.
    QString selectedText() const
    {
        return selector.isSelected() ? text.mid(selector.left(), selector.right() - selector.left()) : QString();
    }

    // Returns false when nothing was copied, which also ends cut() and, for a key, lets the event
    // go on to the parent.
    bool copy()
    {
        if (!selector.isSelected() || echoMode == EchoMode::Password)
            return false;
        QGuiApplication::clipboard()->setText(selectedText(), QClipboard::Clipboard);
        q->update();
        return true;
    }

    // True once the text is copied. On a read-only field it therefore acts as a copy, since
    // deleteSelectedText() declines there.
    bool cut()
    {
        if (!copy())
            return false;
        // The text is on the clipboard either way; it leaves the field only where the rest is still valid.
        deleteSelectedText();
        return true;
    }

    // Returns true whenever the clipboard holds text, even if typeText() then refuses it, so the
    // paste key counts as used either way.
    bool clipboardToText()
    {
        QMimeData const* const data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        if (!data || !data->hasText())
            return false;
        QString pasted = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
        if (cutPaste && maxLength > 0) {
            // Only the text that stays counts: with a limit of 10 and 8 characters of which 3 are
            // selected, 5 are kept and 5 may come in. A full field cuts the paste to nothing,
            // which typeText() ignores.
            int const kept = text.size() - (selector.isSelected() ? selector.right() - selector.left() : 0);
            pasted.truncate(std::max(0, int(maxLength) - kept));
        }
        typeText(pasted);
        return true;
    }

    void selectAll()
    {
        if (!selectionEnabled)
            return;
        cursor.setPosition(text.size());
        selector.begin(0);
        selector.end(text.size());
        q->update();
    }

    // The character boundary nearest to x, measured on the text as it is shown.
    int positionAt(int x) const
    {
        QFontMetrics const fm = q->fontMetrics();
        QString const shown = shownText();
        // The renderer's own place in the field plus the shift of its text, as x comes in the
        // field's coordinates.
        int const left = renderer->x() + renderer->offset();
        if (x < left)
            return 0;
        if (x > left + fm.horizontalAdvance(shown))
            return shown.size();
        // Measures the start of the text up to each boundary and keeps the closest. With
        // boundaries at 0, 8 and 14 pixels a click at 10 gives position 1; at 11 the two are
        // equally near and the left one wins, as a later boundary must be strictly nearer.
        int best = 0;
        int bestDistance = std::numeric_limits<int>::max();
        for (int i = 0; i <= shown.size(); ++i) {
            // The middle of a surrogate pair is no place for the cursor, so it is not a candidate.
            if (inSurrogatePair(shown, i))
                continue;
            int const distance = std::abs(left + fm.horizontalAdvance(shown.left(i)) - x);
            if (distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        return best;
    }

    // Lets the cursor handle its own keys, then corrects where it landed and brings the selection
    // into line. False means that the key was not one of the cursor's.
    bool handleCursorKey(QKeyEvent* event)
    {
        int const before = cursor.position();
        if (!cursor.keyPress(event))
            return false;
        // A move that ended inside a surrogate pair goes one unit further the same way, so that
        // the cursor crosses the whole character.
        int const after = cursor.position();
        if (after != before && inSurrogatePair(text, after))
            cursor.moveTo(after > before ? 1 : -1);
        int const key = event->key();
        skipSeparators(key == Qt::Key_Left || key == Qt::Key_Home ? -1 : 1);
        // Shift alone extends the selection to the new position, starting from where the cursor
        // was if none has begun. With other modifiers, or with selection switched off, the
        // selection collapses to the cursor.
        if (event->modifiers() == Qt::ShiftModifier && selectionEnabled) {
            if (selector.right() < 0)
                selector.begin(before);
            selector.end(cursor.position());
        } else {
            anchorAtCursor();
        }
        q->update();
        return true;
    }

    // Whether the key was used.
    bool handleKey(QKeyEvent* event)
    {
        if (handleCursorKey(event))
            return true;

        // The branches compare the whole set of modifiers, so a combination such as Ctrl+Shift
        // matches none of them and goes to the common switch below.
        Qt::KeyboardModifiers const modifiers = event->modifiers();
        int const key = event->key();
        if (modifiers == Qt::ShiftModifier) {
            switch (key) {
            case Qt::Key_Escape:
                q->clearFocus();
                return false;
            case Qt::Key_Backspace:
                return backspace();
            case Qt::Key_Insert:
                return clipboardToText();
            case Qt::Key_Delete:
                return cut();
            default:
                break;
            }
            // Shift by itself or with a key that carries no text is not used here. Return and
            // Enter go on to the common switch, as does a shifted letter.
            if (key != Qt::Key_Return && key != Qt::Key_Enter && event->text().isEmpty())
                return false;
        } else if (modifiers == Qt::AltModifier) {
            if (key == Qt::Key_Delete) {
                deleteWordAfter();
                return true;
            }
            if (key == Qt::Key_Backspace) {
                deleteWordBefore();
                return true;
            }
            return false;
        } else if (modifiers == Qt::ControlModifier) {
            switch (key) {
            case Qt::Key_A:
                selectAll();
                return true;
            case Qt::Key_C:
                return copy();
            case Qt::Key_V:
                return clipboardToText();
            case Qt::Key_X:
                return cut();
            default:
                // Other Ctrl combinations are left unused, so they can still reach the parent.
                return false;
            }
        }

        switch (key) {
        case Qt::Key_Delete:
            return selector.isSelected() ? deleteSelectedText() : deleteCharacterAtCursor();
        case Qt::Key_Backspace:
            return backspace();
        case Qt::Key_Escape:
            // Escape gives up the focus but counts as unused, so keyPressEvent() passes it on and
            // a dialog around the field can still act on it.
            q->clearFocus();
            return false;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Giving up the focus comes first, so for a focused field editingFinished is emitted
            // before enterPressed.
            q->clearFocus();
            emit q->enterPressed();
            return true;
        default:
            break;
        }
        // Ctrl alone has already been dealt with above. Ctrl together with Alt passes because of
        // the Alt, which lets through the characters typed with AltGr where it is reported as
        // those two.
        bool const typingModifiers =
            modifiers == Qt::NoModifier || (modifiers & (Qt::ShiftModifier | Qt::AltModifier | Qt::KeypadModifier));
        if (!typingModifiers || !isTypedText(event->text()))
            return false;
        // The result is not looked at: a character refused by the limit, the validator or
        // read-only is still used up and does not reach the parent.
        typeText(event->text());
        return true;
    }

    // Runs the menu in a nested event loop and returns when it closes. Which entries are enabled
    // is settled beforehand, from the selection, the clipboard and the modes at that moment.
    void runContextMenu(QPoint const& globalPosition)
    {
        bool const selected = selector.isSelected();
        bool const password = echoMode == EchoMode::Password;
        QMimeData const* const data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        bool const clipboardText = data && data->hasText();

        // The menu has no parent, so it is deleted by hand once exec() is back.
        auto* const menu = new ui::controls::menu::Menu();
        // The entries act through this object, so that one chosen after the field went reaches nothing.
        auto addEntry = [this, menu](char const* context, char const* text, bool enabled, auto&& action) {
            auto* const entry = menu->addAction(QCoreApplication::translate(context, text));
            entry->setEnabled(enabled);
            connect(entry, &QAction::triggered, this, action);
        };
        addEntry("Mix", "Cut", selected && !password && !readonly, [this] { cut(); });
        addEntry("Mix", "Copy", selected && !password, [this] { copy(); });
        addEntry("Mix", "Paste", clipboardText && !readonly, [this] { clipboardToText(); });
        addEntry("Mix", "Delete", selected && !readonly, [this] { deleteSelectedText(); });
        menu->addSeparator();
        addEntry("SettingsDialog", "Select All", !text.isEmpty(), [this] { selectAll(); });

        // The field may go while the menu runs (its window closed by a shortcut); the menu goes all the same.
        QPointer<LineEdit> const alive(q);
        // The menu may take the focus from the field. While this is set, focusOutEvent() keeps the
        // selection, which Cut, Copy and Delete act on, and holds back editingFinished.
        contextMenuOpen = true;
        menu->exec(globalPosition);
        if (alive)
            contextMenuOpen = false;
        delete menu;
    }

    LineEdit* q;
    // Set to null by ~LineEdit(), which deletes the renderer ahead of the rest.
    TextRenderer* renderer = nullptr;
    // Positions here and in the selector count UTF-16 units of text, between 0 and its size.
    TextCursor cursor;
    TextSelector selector;
    // Guarded pointers: a widget destroyed from outside reads as null here, so the setters do not
    // touch it again.
    QPointer<QWidget> prefix;
    QPointer<QWidget> postfix;
    QHBoxLayout* layout = nullptr;
    QString placeholder;
    // The real text, without stars and without the placeholder.
    QString text;
    EchoMode echoMode = EchoMode::Normal;
    // In UTF-16 units; 0 means no limit.
    unsigned int maxLength = 0;
    bool cutPaste = false;
    QValidator* validator = nullptr;
    bool mousePressed = false;
    bool mouseHovering = false;
    bool contextMenuOpen = false;
    ui::common::ColorTable backgroundColors;
    ui::common::ColorTable focusFrameColors;
    QColor borderColor = Qt::transparent;
    // Both start invalid, and paintEvent() draws nothing for an invalid colour.
    ui::helpers::animation::Color currentBackground{QColor()};
    ui::helpers::animation::Color currentFocusFrame{QColor()};
    bool borderEnabled = false;
    bool selectionEnabled = true;
    bool insertMode = false;
    bool readonly = false;
    bool error = false;
    // Runs for one double-click interval after a double click; a press during that time is the
    // third click.
    QTimer tripleClickTimer;
    // Positions that the cursor steps over, taken from the slashes of the input mask.
    QVector<int> separators;
};

LineEdit::LineEdit(QWidget* parent) : QWidget(parent)
{
    d = std::make_unique<LineEditImpl>(this);
    // Comes after the private part is made, so that changeEvent() can hand the font to the
    // renderer.
    setFont(ui::fonts::regular(10));
}

LineEdit::~LineEdit()
{
    // A renderer that goes while under the pointer has Qt send the field a leave, which reads the field's state and
    // the renderer's: hidden first, while everything is whole, it is no longer under the pointer when it goes.
    d->renderer->hide();
    delete d->renderer;
    // Keeps the private part's destructor from deleting the renderer a second time.
    d->renderer = nullptr;
}

void LineEdit::setPrefixWidget(QWidget* widget)
{
    d->setPrefixWidget(widget);
}

void LineEdit::setPostfixWidget(QWidget* widget)
{
    d->setPostfixWidget(widget);
}

// Limits what is typed or pasted from now on; a longer text already in the field is not shortened.
void LineEdit::setMaxLength(unsigned int length)
{
    d->maxLength = length;
}

unsigned int LineEdit::maxLength() const
{
    return d->maxLength;
}

// When on, a paste that is too long is cut to the room left; when off, it is refused as a whole.
void LineEdit::setPasteCutToMaxLength(bool cut)
{
    d->cutPaste = cut;
}

// Takes ownership: the validator goes with the field at the latest. The text already there is not
// checked against it, and null throws, so validation cannot be switched off again this way.
void LineEdit::setValidator(QValidator* validator)
{
    if (!validator)
        throw std::runtime_error("Argument error (null)");
    validator->setParent(d.get());
    d->validator = validator;
}

QValidator* LineEdit::validator() const
{
    return d->validator;
}

// Only the slashes of the mask count. Each is noted at its position with the slashes before it
// left out: "dd/mm/yyyy" has them at 2 and 5, which gives 2 and 4.
void LineEdit::setInputMask(QString const& mask)
{
    int slashes = 0;
    for (int i = 0; i < mask.size(); ++i) {
        if (mask.at(i) == QLatin1Char('/')) {
            d->separators.append(i - slashes);
            ++slashes;
        }
    }
}

void LineEdit::setText(QString const& text)
{
    d->setText(text);
}

QString LineEdit::text() const
{
    return d->text;
}

QString LineEdit::shownText() const
{
    return d->shownText();
}

void LineEdit::clear()
{
    d->clear();
}

void LineEdit::setPlaceholderText(QString const& text)
{
    if (text == d->placeholder)
        return;
    d->placeholder = text;
    d->refreshDisplay();
    update();
}

QString LineEdit::placeholderText() const
{
    return d->placeholder;
}

void LineEdit::setEchoMode(EchoMode mode)
{
    d->echoMode = mode;
    // A text already there is hidden at once, not only after the next edit.
    d->refreshDisplay();
    update();
}

EchoMode LineEdit::echoMode() const
{
    return d->echoMode;
}

// Stops edits by the user, while setText() and clear() go on working.
void LineEdit::setReadonly(bool readonly)
{
    d->readonly = readonly;
    d->renderer->setReadonly(readonly);
    d->moveToState();
}

bool LineEdit::isReadonly() const
{
    return d->readonly;
}

// Changes the look and nothing else: the text and the validator are not involved.
void LineEdit::setError(bool error)
{
    d->error = error;
    d->moveToState();
}

bool LineEdit::isError() const
{
    return d->error;
}

// Governs selecting by the user and selectAll(); select() works regardless, and a present
// selection stays.
void LineEdit::enableTextSelection(bool enabled)
{
    d->selectionEnabled = enabled;
}

// The flag is kept twice: typeText() reads the one here, and the renderer needs its own for
// drawing.
void LineEdit::enableInsertMode(bool enabled)
{
    d->insertMode = enabled;
    d->renderer->enableInsertMode(enabled);
    d->renderer->update();
}

void LineEdit::setTextColors(ui::common::ColorTable const& colors)
{
    d->renderer->setTextColors(colors);
}

ui::common::ColorTable LineEdit::textColors() const
{
    return d->renderer->textColors();
}

// The new colour shows at once, without a glide, and holds until the next theme change.
void LineEdit::setBackgroundColors(ui::common::ColorTable const& colors)
{
    d->backgroundColors = colors;
    d->applyState();
}

ui::common::ColorTable LineEdit::backgroundColors() const
{
    return d->backgroundColors;
}

void LineEdit::setFocusFrameColors(ui::common::ColorTable const& colors)
{
    d->focusFrameColors = colors;
    d->applyState();
}

ui::common::ColorTable LineEdit::focusFrameColors() const
{
    return d->focusFrameColors;
}

void LineEdit::setBorderEnabled(bool enabled)
{
    if (d->borderEnabled == enabled)
        return;
    d->borderEnabled = enabled;
    update();
}

bool LineEdit::borderEnabled() const
{
    return d->borderEnabled;
}

Qt::AlignmentFlag LineEdit::textAlignment() const
{
    return d->renderer->textAlignment();
}

void LineEdit::setTextAlignment(Qt::AlignmentFlag alignment)
{
    d->renderer->setTextAlignment(alignment);
}

// A present selection is left as it is while the cursor moves; without one, the point from which
// Shift selects moves along.
void LineEdit::setTextCursorPosition(int position)
{
    bool const selected = d->selector.isSelected();
    d->cursor.setPosition(position);
    if (!selected)
        d->anchorAtCursor();
    d->renderer->update();
}

int LineEdit::textCursorPosition() const
{
    return d->cursor.position();
}

void LineEdit::moveCursorToEnd()
{
    setTextCursorPosition(d->text.size());
}

// A negative start counts as 0 with the length unchanged, so select(-2, 4) covers 0 to 4. The end
// stops at the text's: with 5 characters select(3, 10) covers 3 to 5. A negative length gives an
// empty selection at start.
void LineEdit::select(int start, int length)
{
    start = std::max(start, 0);
    int const end = std::max(std::min(start + length, int(d->text.size())), start);
    d->cursor.setPosition(end);
    d->selector.begin(start);
    d->selector.end(end);
    update();
}

void LineEdit::selectAll()
{
    d->selectAll();
}

bool LineEdit::hasSelectedText() const
{
    return d->selector.isSelected();
}

QString LineEdit::selectedText() const
{
    return d->selectedText();
}

bool LineEdit::isHovered() const
{
    return d->mouseHovering;
}

// The ids are keys into the colour tables. This one has to stay 0, the id that a table falls back
// to and whose entries onThemeChanged() copies to the others.
int LineEdit::normalStateId()
{
    return 0;
}

int LineEdit::focusStateId()
{
    return 1;
}

int LineEdit::errorStateId()
{
    return 2;
}

int LineEdit::focusErrorStateId()
{
    return 3;
}

int LineEdit::readonlyStateId()
{
    return 4;
}

void LineEdit::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // The third click of a quick series selects everything. A right press is let through, so that
    // the menu can open right after a double click.
    if (d->tripleClickTimer.isActive() && event->buttons() != Qt::RightButton) {
        d->tripleClickTimer.stop();
        d->selectAll();
        return;
    }
    d->mousePressed = true;
    d->moveToState();
    if (event->buttons() == Qt::LeftButton) {
        int position = d->positionAt(event->pos().x());
        // A click on a separator goes to the position after it.
        if (d->isSeparator(position))
            ++position;
        // The press also sets the anchor from which mouseMoveEvent() selects while the button is
        // held.
        d->cursor.setPosition(position);
        d->anchorAtCursor();
        update();
    } else if (event->buttons() == Qt::RightButton) {
        // With a selection present, a right click leaves it and the cursor alone, so that the menu
        // acts on what was selected.
        if (!d->selector.isSelected()) {
            d->cursor.setPosition(d->positionAt(event->pos().x()));
            d->anchorAtCursor();
            update();
        }
        // The field may be destroyed while the menu runs, so no member may be read afterwards
        // without this check.
        QPointer<LineEdit> const alive(this);
        d->runContextMenu(event->globalPos());
        // The menu took the release of the button, which would otherwise leave the field looking pressed.
        if (alive && d->mousePressed) {
            d->mousePressed = false;
            d->moveToState();
        }
    }
}

void LineEdit::mouseReleaseEvent(QMouseEvent*)
{
    d->mousePressed = false;
    d->moveToState();
    emit startEditing();
}

// Selects the word around the cursor, which the first press of the series has placed. In "one two"
// with the cursor at 5, end runs to 7 and start to 4. On the space at 3, end stays and start goes
// to 0, so the word before it is taken.
void LineEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!d->selectionEnabled) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    if (d->tripleClickTimer.isActive()) {
        event->accept();
        return;
    }
    if (d->text.isEmpty()) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    QString const& text = d->text;
    int const position = d->cursor.position();
    int end = position;
    while (end < text.size() && !text.at(end).isSpace())
        ++end;
    // Bounded by the size, so that the look at the character before start stays inside the text.
    int start = std::min(position, int(text.size()));
    while (start > 0 && !text.at(start - 1).isSpace())
        --start;
    d->cursor.setPosition(end);
    d->selector.begin(start);
    d->selector.end(end);
    // From here mousePressEvent() has one double-click interval in which to take a press as the
    // third click.
    d->tripleClickTimer.start(QApplication::doubleClickInterval());
    update();
    event->accept();
}

// Dragging with the left button alone moves the cursor and the selection's end; its beginning
// stays where the press put it.
void LineEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (d->selectionEnabled && event->buttons() == Qt::LeftButton) {
        d->cursor.setPosition(d->positionAt(event->pos().x()));
        d->selector.end(d->cursor.position());
        update();
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void LineEdit::keyPressEvent(QKeyEvent* event)
{
    if (d->handleKey(event)) {
        event->accept();
        return;
    }
    // QWidget leaves the event ignored, so an unused key travels on to the parent.
    QWidget::keyPressEvent(event);
}

void LineEdit::focusInEvent(QFocusEvent* event)
{
    d->moveToState();
    QWidget::focusInEvent(event);
}

// Leaving the field drops the selection and ends the editing, unless it is the field's own menu
// that takes the focus.
void LineEdit::focusOutEvent(QFocusEvent* event)
{
    if (!d->contextMenuOpen) {
        d->anchorAtCursor();
        d->moveToState();
        emit editingFinished();
    }
    QWidget::focusOutEvent(event);
}

void LineEdit::enterEvent(QEvent* event)
{
    d->mouseHovering = true;
    d->moveToState();
    // Emitted after the flag has changed, so a listener that asks isHovered() gets the new value.
    emit isHoveredChanged();
    QWidget::enterEvent(event);
}

void LineEdit::leaveEvent(QEvent* event)
{
    d->mouseHovering = false;
    d->moveToState();
    emit isHoveredChanged();
    QWidget::leaveEvent(event);
}

// Paints the body and, over it, the focus frame; the text comes from the renderer, a child widget
// that Qt paints afterwards.
void LineEdit::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    double const radiusX = ui::helpers::considerDpiX(6.0);
    double const radiusY = ui::helpers::considerDpiY(6.0);
    QRectF const contents = contentsRect();

    QRectF body = contents;
    if (d->borderEnabled) {
        painter.setPen(QPen(d->borderColor, ui::helpers::considerDpiX(1.0)));
        double const halfX = ui::helpers::considerDpiX(0.5);
        double const halfY = ui::helpers::considerDpiY(0.5);
        // A pen is centred on its path, so the rectangle shrinks by half the line's width to keep
        // the border inside the widget. The frame below, two units wide, is inset by one for the
        // same reason.
        body.adjust(halfX, halfY, -halfX, -halfY);
    } else {
        painter.setPen(Qt::NoPen);
    }
    QColor const background = d->currentBackground.currentColor();
    painter.setBrush(background.isValid() ? QBrush(background) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(body, radiusX, radiusY);

    QColor const frame = d->currentFocusFrame.currentColor();
    if (frame.isValid()) {
        painter.setPen(QPen(frame, ui::helpers::considerDpiX(2.0)));
        painter.setBrush(Qt::NoBrush);
        double const insetX = ui::helpers::considerDpiX(1.0);
        double const insetY = ui::helpers::considerDpiY(1.0);
        painter.drawRoundedRect(contents.adjusted(insetX, insetY, -insetX, -insetY), radiusX, radiusY);
    }
}

void LineEdit::changeEvent(QEvent* event)
{
    // The constructor's own font setting arrives here before the private part exists.
    if (!d) {
        QWidget::changeEvent(event);
        return;
    }
    // positionAt() measures with the field's font, so the renderer must draw with the same one or
    // clicks would land beside the characters.
    if (event->type() == QEvent::FontChange)
        d->renderer->setFont(font());
    else if (event->type() == QEvent::EnabledChange)
        d->moveToState();
    QWidget::changeEvent(event);
}

// Does nothing here; reportEdit() calls it just before textChanged is emitted.
void LineEdit::textChangedEvent() {}

} // namespace ui::controls

#include "moc_line_edit.cpp"
