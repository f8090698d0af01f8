#pragma once

#include <QWidget>

#include <memory>

namespace ui::video {

// The small rounded dark label with white bold text in which the page and slide panels over a layer show their
// counter ("2/12"). It is as large as its text with 8 points of margin on either side and 5 above and below; the
// text is centred in the whole label, whatever size its layout gives it.
class Label : public QWidget
{
    Q_OBJECT

public:
    explicit Label(QWidget* parent = nullptr);
    ~Label() override;

    // A new text asks the layout for the new size and repaints; the same text does nothing.
    void setText(QString const& text);
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::video
