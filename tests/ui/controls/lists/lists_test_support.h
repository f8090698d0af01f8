#pragma once

#include "tests/support/wheel_counter.h"
#include "ui/controls/list.h"

#include <QApplication>
#include <QMimeData>
#include <QPixmap>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

#include <vector>

namespace lists_test {

using WheelHost = test_support::WheelCounter;

// One notch or a part of one over the widget, spontaneous as the window system delivers it, so that Qt hands a turn
// left unaccepted on to the parent.
inline void turnWheel(QWidget* widget, int delta)
{
    QPoint const at(50, 50);
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(widget, &event);
}

// A drag-and-drop model that offers one MIME type and records what the list asks of it.
class RecordingModel : public ui::controls::DragAndDropModel
{
public:
    using Rows = std::vector<int>;

    static QString type() { return QStringLiteral("application/x-list-test-rows"); }

    bool isSupportedMimeType(QString const& mimeType) const override { return mimeType == type(); }
    QMimeData* mimeData(Rows const& rows) const override
    {
        dataAskedFor.push_back(rows);
        auto* const data = new QMimeData;
        data->setData(type(), QByteArray::number(int(rows.size())));
        return data;
    }
    void dropAction(int index, QMimeData const* data) override
    {
        drops.push_back(index);
        dropData << (data ? data->data(type()) : QByteArray());
    }
    QPixmap druggedThumbnail(Rows const& rows) const override
    {
        thumbnailsAskedFor.push_back(rows);
        QPixmap pixmap(10, 10);
        pixmap.fill(Qt::red);
        return pixmap;
    }

    mutable std::vector<Rows> dataAskedFor;
    mutable std::vector<Rows> thumbnailsAskedFor;
    std::vector<int> drops;
    QList<QByteArray> dropData;
};

} // namespace lists_test
