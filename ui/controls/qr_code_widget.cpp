#include "ui/controls/qr_code_widget.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"

#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <qrencode.h>

#include <algorithm>

namespace ui::controls {

struct QRCodeWidget::Impl
{
    Impl(QRCodeWidget* owner, int margin, int cornerRadius)
        : owner(owner), margin(margin), cornerRadius(cornerRadius),
          resetButton(new IconedButton(QStringLiteral("common_reset"), owner))
    {
        resetButton->setFixedSize(18_dpx, 18_dpy);
        resetButton->hide();
    }

    // The code is square whatever the widget's shape: it takes the side of the largest square the widget holds,
    // one square per module, and is drawn centred on the card, so that a wide or tall card never cuts it. The
    // image starts white, so that a text that cannot be encoded shows a blank card.
    int codeSide() const { return std::min(owner->width(), owner->height()); }

    QRect codeRect() const
    {
        int const side = codeSide() - 2 * margin;
        return QRect((owner->width() - side) / 2, (owner->height() - side) / 2, side, side);
    }

    void regenerate()
    {
        int const side = codeSide();
        image = QImage(side, side, QImage::Format_RGB32);
        image.fill(Qt::white);
        if (image.isNull())
            return;
        QByteArray const utf8 = text.toUtf8();
        QRcode* const code = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
        if (!code)
            return;
        // A code without modules has no data to read either.
        if (code->width < 1) {
            QRcode_free(code);
            return;
        }
        int const modules = code->width;
        double const size = static_cast<double>(side) / modules;
        QPainter painter(&image);
        for (int row = 0; row < modules; ++row)
            for (int column = 0; column < modules; ++column)
                painter.fillRect(QRectF(column * size, row * size, size, size),
                                 (code->data[row * modules + column] & 1) ? Qt::black : Qt::white);
        painter.end();
        QRcode_free(code);
    }

    void showResetButton() { resetButton->setVisible(hovered && clickable); }

    QRCodeWidget* owner;
    int margin;
    int cornerRadius;
    bool clickable = false;
    QImage image = QImage(100, 100, QImage::Format_RGB32);
    QString text;
    bool hovered = false;
    IconedButton* resetButton;
};

QRCodeWidget::QRCodeWidget(int margin, int cornerRadius, QWidget* parent)
    : QWidget(parent), d(new Impl(this, margin, cornerRadius))
{
    d->image.fill(Qt::white);
    connect(d->resetButton, &BaseButton::clicked, this, [this] { emit clicked(); });
    auto* const layout = new QVBoxLayout(this);
    layout->addWidget(d->resetButton, 0, Qt::AlignHCenter);
}

QRCodeWidget::~QRCodeWidget()
{
    delete d;
}

void QRCodeWidget::updateQRCode(QString const& text)
{
    d->text = text;
    d->regenerate();
    update();
}

void QRCodeWidget::setClickable(bool clickable)
{
    d->clickable = clickable;
    d->showResetButton();
    update();
}

bool QRCodeWidget::isClickable() const
{
    return d->clickable;
}

void QRCodeWidget::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    d->hovered = true;
    d->showResetButton();
    update();
}

void QRCodeWidget::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    d->hovered = false;
    d->showResetButton();
    update();
}

void QRCodeWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    d->regenerate();
    update();
}

void QRCodeWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF const card(0, 0, width(), height());
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(card, d->cornerRadius, d->cornerRadius);
    // A card squeezed below twice its margin has no room for the code; a rectangle of negative size would draw it
    // mirrored over the card.
    QRect const code = d->codeRect();
    if (!code.isEmpty())
        painter.drawImage(code, d->image);
    if (d->hovered && d->clickable) {
        painter.setBrush(QColor(0, 0, 0, 80));
        painter.drawRoundedRect(card, d->cornerRadius, d->cornerRadius);
    }
}

} // namespace ui::controls

#include "moc_qr_code_widget.cpp"
