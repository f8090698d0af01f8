#pragma once

#include <QWidget>

namespace ui::controls {

// A string shown as a QR code on a white rounded card; the code stays square and centred on a card of any shape,
// as large as the card's shorter side allows. A clickable widget darkens under the mouse and shows a
// centred reset button, whose clicks it reports.
class QRCodeWidget : public QWidget
{
    Q_OBJECT

public:
    // margin: the inset of the code inside the card; cornerRadius: the card's; both in pixels.
    QRCodeWidget(int margin, int cornerRadius, QWidget* parent = nullptr);
    ~QRCodeWidget() override;

    void updateQRCode(QString const& text);
    void setClickable(bool clickable);
    bool isClickable() const;

signals:
    // The reset button was clicked.
    void clicked();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Impl;
    Impl* d;
};

} // namespace ui::controls
