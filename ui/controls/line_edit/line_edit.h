#pragma once

#include <QWidget>

#include <initializer_list>
#include <memory>

class QColor;
class QValidator;

namespace ui::common {
class ColorTable;
}

namespace ui::controls {

// How the field shows its text: as typed, or one "*" per character.
enum class EchoMode : int
{
    Normal = 0,
    Password = 1,
};

// The colour in which the program's fields show a placeholder: the theme's disabled text colour, moved towards the
// text colour only as far as it takes to read as text on every ground given. The theme's light text face loses up
// to three tenths of its colour's contrast in its antialiased strokes, so the colour is chosen with that margin; it
// still stays well short of the text colour, which marks it as a placeholder.
QColor placeholderColorOn(std::initializer_list<QColor> grounds, QColor const& disabledText, QColor const& text);

// The frame of a field in error that has the focus: the error colour a third of the way towards the text colour, so
// that the focus shows on a field in error as it does on one at rest, and the frame stands out more, not less.
QColor focusErrorColor(QColor const& error, QColor const& text);

// The program's single-line text field. It keeps and edits its text itself and draws it through its own text
// engine (caret, selection, placeholder, horizontal scroll), over a rounded background with an animated focus
// frame whose colours follow the field's state.
class LineEdit : public QWidget
{
    Q_OBJECT
    // What the field shows, for tools that read the interface from outside its code (the window tests' widget
    // probe): the text, or one "*" per character in the password mode.
    Q_PROPERTY(QString text READ shownText)

public:
    class TextCursor;
    class TextSelector;
    class TextRenderer;

    explicit LineEdit(QWidget* parent = nullptr);
    ~LineEdit() override;

    // Widgets inside the field, before and after the text; the field owns them from then on and deletes the one
    // it replaces.
    void setPrefixWidget(QWidget* widget);
    void setPostfixWidget(QWidget* widget);

    // Replaces the text as a program would: no textChanged() and no textChangedEvent(). The selection goes; the
    // cursor keeps its place as far as the new text reaches.
    void setText(QString const& text);
    QString text() const;
    QString shownText() const;
    // Empties the field and shows the placeholder again, without a signal.
    void clear();
    void setPlaceholderText(QString const& text);
    QString placeholderText() const;
    void setEchoMode(EchoMode mode);
    EchoMode echoMode() const;
    // The most characters the user may type or paste; 0 for no limit. A text already there is not cut.
    void setMaxLength(unsigned int length);
    unsigned int maxLength() const;
    // With a limit, a paste that would pass it is refused whole (the default), or with cut set its part that fits
    // goes in (as a sign-in form takes a long address or a password manager's paste).
    void setPasteCutToMaxLength(bool cut);
    // Every change of the text, by the user or by setText, must leave a text the validator finds Acceptable (or
    // an empty field); other changes are refused silently. The field keeps the validator; a null one throws
    // std::runtime_error.
    void setValidator(QValidator* validator);
    QValidator* validator() const;
    // Each "/" marks the mask's next character as a fixed separator of the text, which the cursor steps over:
    // "99/:99/:99" makes text positions 2 and 5 separators. The mask adds, checks and draws nothing itself.
    void setInputMask(QString const& mask);

    void setReadonly(bool readonly);
    bool isReadonly() const;
    void setError(bool error);
    bool isError() const;
    // Whether the user may select with the mouse, Shift and Command+A; a program may always select().
    void enableTextSelection(bool enabled);
    // A typed character overwrites the one after the caret, which the caret then covers.
    void enableInsertMode(bool enabled);

    void setTextColors(ui::common::ColorTable const& colors);
    ui::common::ColorTable textColors() const;
    void setBackgroundColors(ui::common::ColorTable const& colors);
    ui::common::ColorTable backgroundColors() const;
    void setFocusFrameColors(ui::common::ColorTable const& colors);
    ui::common::ColorTable focusFrameColors() const;
    void setBorderEnabled(bool enabled);
    bool borderEnabled() const;
    Qt::AlignmentFlag textAlignment() const;
    void setTextAlignment(Qt::AlignmentFlag alignment);

    void setTextCursorPosition(int position);
    int textCursorPosition() const;
    void moveCursorToEnd();
    // Selects length characters from start, both limited to the text; the cursor goes to the selection's end.
    void select(int start, int length);
    void selectAll();
    bool hasSelectedText() const;
    QString selectedText() const;
    bool isHovered() const;

    // The state ids of the field's colour tables.
    static int normalStateId();
    static int focusStateId();
    static int errorStateId();
    static int focusErrorStateId();
    static int readonlyStateId();

signals:
    void textChanged();
    // At the end of every mouse release in the field.
    void startEditing();
    void editingFinished();
    void enterPressed();
    void isHoveredChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // Subclasses that handle some keys themselves pass the rest here.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

    // Called after every edit by the user that changes the text, just before textChanged(); empty here.
    virtual void textChangedEvent();

private:
    class LineEditImpl;
    std::unique_ptr<LineEditImpl> d;
};

} // namespace ui::controls
