#pragma once

#include <QWidget>

class QColor;
class QFont;

namespace ui::controls {

// A one-line label whose text, when wider than the label, scrolls back and forth on request: it glides from its
// beginning to its end, pauses, glides back, pauses, and so on until stopped. The full text is always the label's
// tool tip.
class RunningTextLabel : public QWidget
{
public:
    explicit RunningTextLabel(QWidget* parent = nullptr);
    ~RunningTextLabel() override;

    // Also the tool tip.
    void setText(QString const& text);
    // Hides QWidget::setFont, which the renderer would not follow.
    void setFont(QFont const& font);
    void setTextColor(QColor const& color);

    // Starts the passes; a label that already runs goes on with the pass it is in.
    void run();
    // Ends the passes and brings the text back to its beginning.
    void stop();

    // No width of its own; the height of one line of the text.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::controls
