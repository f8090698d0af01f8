#pragma once

#include <QWidget>

#include <memory>

namespace ui::controls {

// A text label in a colour of its own, drawn by the plain text renderer.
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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
