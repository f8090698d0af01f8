#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

#include <memory>

class QTextEdit;

namespace ui::desktop::drawing {

class ToolSettings;

// The in-place editor through which the text tool writes onto a drawing: a frameless text field in the tool
// settings' colour and font inside a blue frame, growing with its text, which the canvas steps through its stages
// on its clicks. While placing it can be dragged by its frame; finish() reports the first click point moved by the
// drags and the text, and the receiver deletes the editor.
//
// Threads: the UI thread only.
class TextEditor : public QWidget
{
    Q_OBJECT

public:
    enum class Stage
    {
        Idle = 0,    // just made; the field takes no input
        Typing = 1,  // the field has the focus, its text selected
        Placing = 2, // the field takes no input; the frame is dragged
    };

    // The longest text the editor takes; a longer paste is cut off.
    static constexpr int maxTextLength = 65536;

    // At the point of the parent's coordinates, in the idle stage.
    TextEditor(ToolSettings* toolSettings, QWidget* parent, QPoint point);
    ~TextEditor() override;

    void setStage(Stage stage);
    Stage stage() const;
    void finish();

    // The field, for looking at what was typed.
    QTextEdit* textField() const;

signals:
    void finished(QPoint point, QString const& typedText);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::desktop::drawing
