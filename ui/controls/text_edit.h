#pragma once

#include <QWidget>

namespace ui::controls {

// The themed multi-line text input: a plain text editor inside padding, over a rounded background with a focus
// ring whose colours follow focus, hover, error and the enabled state. It can stand in for a single-line field
// (no line breaks) and can limit the length of its text.
class TextEdit : public QWidget
{
    Q_OBJECT

public:
    enum class MoveOperation : int
    {
        Start = 0,
        End = 1,
    };

    explicit TextEdit(QWidget* parent = nullptr);
    ~TextEdit() override;

    void setText(QString const& text);
    void setPlaceholderText(QString const& text);
    QString toPlainText() const;
    void setAcceptRichText(bool accept);

    void setError(bool error);
    bool isError() const;
    // The limit applies from the next change of the text on; -1 is no limit. A paste takes in only what fits.
    void setMaxLength(int length);
    int maxLength() const;
    // Line breaks, typed or pasted, are dropped and Return does nothing.
    void setEmulateLineEdit(bool emulate);
    bool emulatedLineEdit() const;
    void moveCursor(MoveOperation operation);

    // The state ids of the control's colour tables; the control itself uses the first four.
    static int normalStateId();
    static int focusStateId();
    static int errorStateId();
    static int focusErrorStateId();
    static int readonlyStateId();

signals:
    void textChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::controls
