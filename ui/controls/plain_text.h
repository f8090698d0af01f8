#pragma once

#include <QWidget>

#include <memory>

class QPainter;

namespace ui::controls {

// The library's text label: one text in one font and colour, drawn by the plain text renderer inside the contents
// margins, optionally wrapped; text that does not fit fades out at its end or is elided. Without a tool tip the
// label lets the mouse through to what lies beneath it.
class PlainText : public QWidget
{
    Q_OBJECT
    // Read-only, for tools that read what a shown label says (the window tests' widget probe).
    Q_PROPERTY(QString text READ text)

public:
    explicit PlainText(QWidget* parent = nullptr);
    PlainText(QString const& text, QWidget* parent);
    ~PlainText() override;

    // A parentless label in the colour and font of widget titles.
    static PlainText* createWidgetTitle();

    void setText(QString const& text);
    QString text() const;
    // The label draws in its own font, not in the widget's: only the geometry follows a change.
    void setFont(QFont const& font);
    QFont font() const;
    void setTextColor(QColor const& color);
    QColor textColor() const;
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const;
    // Long text breaks onto further lines at the label's width; the label then asks for the height that takes.
    void setWordWrap(bool wordWrap);
    bool wordWrap() const;
    // Text wider than the label is cut short with an ellipsis instead of fading out at the edge.
    void setElidedText(bool elided);
    // Whether the last paint cut the text short with an ellipsis.
    bool isRenderedTextElided() const;
    // How many times painting laid the text out so far: once per text, font and width, not once per paint.
    int textLayouts() const;
    bool isHovered() const;
    // The opacity the label is drawn with while it is disabled.
    void setDisabledOpacity(double opacity);

    // Draws the text with this label's settings, for controls that paint a label themselves.
    void draw(QPainter* painter, QRect const& rect);

    // An empty text removes the tool tip and makes the label transparent for the mouse again.
    void setToolTip(QString const& text, Qt::Edge const& edge);
    void setToolTip(QString const& text);
    void setToolTipMargins(QMargins const& margins);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override;

signals:
    void renderedTextElidedChanged(bool elided);
    void isHoveredChanged();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
