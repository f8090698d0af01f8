#pragma once

#include <QWidget>

#include <memory>

namespace ui::controls {

// A text label in a colour of its own, drawn by the plain text renderer inside the contents margins.
class PlainText : public QWidget
{
    Q_OBJECT

public:
    explicit PlainText(QWidget* parent);
    ~PlainText() override;

    void setText(QString const& text);
    QString text() const;
    // The geometry follows a font that changed.
    void setFont(QFont const& font);
    void setTextColor(QColor const& color);
    QColor textColor() const;
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const;
    // Long text breaks onto further lines at the label's width; the label then asks for the height that takes.
    void setWordWrap(bool wordWrap);
    bool wordWrap() const;
    // The opacity the label is drawn with while it is disabled; 1 keeps it at full strength.
    void setDisabledOpacity(double opacity);
    // Text wider than the label is cut short with an ellipsis instead of fading out at the edge.
    void setElidedText(bool elided);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
