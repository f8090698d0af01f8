#include "ui/controls/face_detector/progress_bar.h"

#include "ui/common/types/dpi.h"

#include <QBrush>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace ui::controls::face_detector {

struct ProgressBar::Data
{
    QBrush trackBrush{QColor("#ededed")};
    QPen trackPen{QColor("#ededed"), 1};
    QBrush fillBrush{QColor("#54c4ed")};
    QPen fillPen{QColor("#54c4ed"), 1};
    double progress = 0.0;
};

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent), d(std::make_unique<Data>())
{
    setContentsMargins(0, 0, 0, 0);
}

ProgressBar::~ProgressBar() = default;

void ProgressBar::setProgress(double progress)
{
    d->progress = std::clamp(progress, 0.0, 1.0);
    repaint();
}

double ProgressBar::progress() const
{
    return d->progress;
}

QSize ProgressBar::sizeHint() const
{
    return QSize(ui::common::types::DPIX(300), ui::common::types::DPIY(10));
}

void ProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    drawBackGroundProgressLine(painter);
    drawForeGroundProgressLine(painter);
}

void ProgressBar::drawBackGroundProgressLine(QPainter& painter)
{
    int const w = width();
    int const h = height();
    int const d1 = ui::common::types::DPIX(1);
    int const d2 = ui::common::types::DPIX(2);
    painter.setPen(d->trackPen);
    painter.setBrush(d->trackBrush);
    painter.drawEllipse(QRect(d1, 0, h, h));
    painter.drawRect(QRect(d1 + h / 2, 0, w - h - d2, h));
    painter.drawEllipse(QRect(w - h - d1, 0, h, h));
}

void ProgressBar::drawForeGroundProgressLine(QPainter& painter)
{
    int const w = width();
    int const h = height();
    int const d1 = ui::common::types::DPIX(1);
    int const d2 = ui::common::types::DPIX(2);
    painter.setPen(d->fillPen);
    painter.setBrush(d->fillBrush);
    painter.drawEllipse(QRect(d1, 0, h, h));
    int const length = static_cast<int>(d->progress * w - h - d2);
    if (length >= 2) {
        painter.drawRect(QRect(d1 + h / 2, 0, length, h));
        painter.drawEllipse(QRect(d1 + length, 0, h, h));
    }
}

} // namespace ui::controls::face_detector

#include "moc_progress_bar.cpp"
