#include "tests/ui/video/overlays/drag_source.h"

#include "tests/support/child_process.h"

#include <QApplication>
#include <QDrag>
#include <QElapsedTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <iostream>

namespace overlays_test {

namespace {

QRect const sourceWindow(0, 0, 120, 120);

class SourceWindow : public QWidget
{
public:
    explicit SourceWindow(DragOffer offer) : m_offer(std::move(offer)) {}

    bool ended = false;

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* const data = new QMimeData;
        if (!m_offer.uriLines.isEmpty())
            data->setData(QStringLiteral("text/uri-list"), m_offer.uriLines.join(QStringLiteral("\r\n")).toUtf8());
        if (!m_offer.format.isEmpty())
            data->setData(m_offer.format, m_offer.payload);
        auto* const drag = new QDrag(this);
        drag->setMimeData(data);
        Qt::DropAction const action = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
        std::cout << "drag ended " << int(action) << std::endl;
        ended = true;
    }

private:
    DragOffer m_offer;
};

void runXdotool(QStringList const& arguments)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    xdotool.waitForStarted(5000);
    // The pointer's events reach this program while xdotool runs: its events must go on being handled.
    QElapsedTimer clock;
    clock.start();
    while (xdotool.state() != QProcess::NotRunning && clock.elapsed() < 15000)
        QTest::qWait(10);
    if (xdotool.state() != QProcess::NotRunning) {
        xdotool.kill();
        xdotool.waitForFinished(2000);
    }
}

QString number(int value)
{
    return QString::number(value);
}

} // namespace

QPoint dragSourcePoint()
{
    return sourceWindow.center();
}

bool dragAndDrop(DragOffer const& offer, QPoint target, std::function<void()> const& whileHovering)
{
    QProcess source;
    source.setProcessChannelMode(QProcess::SeparateChannels);
    test_support::startChild(source, "OverlayDragSource",
                             {{QStringLiteral("VZ_DRAG_URIS"), offer.uriLines.join(QLatin1Char('\n'))},
                              {QStringLiteral("VZ_DRAG_FORMAT"), offer.format},
                              {QStringLiteral("VZ_DRAG_PAYLOAD"), QString::fromLatin1(offer.payload.toHex())}});
    QByteArray output;
    auto const waitFor = [&](QByteArray const& line, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (!output.contains(line) && clock.elapsed() < ms && source.state() != QProcess::NotRunning) {
            QTest::qWait(20);
            output += source.readAllStandardOutput();
        }
        output += source.readAllStandardOutput();
        return output.contains(line);
    };
    bool ok = waitFor("source ready", 15000);
    if (ok) {
        QPoint const from = dragSourcePoint();
        QPoint const step = from + (target - from) / 2;
        runXdotool({QStringLiteral("mousemove"),
                    number(from.x()),
                    number(from.y()),
                    QStringLiteral("mousedown"),
                    QStringLiteral("1"),
                    QStringLiteral("sleep"),
                    QStringLiteral("0.2"),
                    QStringLiteral("mousemove"),
                    number(from.x() + 15),
                    number(from.y() + 15),
                    QStringLiteral("sleep"),
                    QStringLiteral("0.2"),
                    QStringLiteral("mousemove"),
                    number(step.x()),
                    number(step.y()),
                    QStringLiteral("sleep"),
                    QStringLiteral("0.2"),
                    QStringLiteral("mousemove"),
                    number(target.x() - 3),
                    number(target.y() - 3),
                    QStringLiteral("sleep"),
                    QStringLiteral("0.2"),
                    QStringLiteral("mousemove"),
                    number(target.x()),
                    number(target.y())});
        QTest::qWait(300);
        if (whileHovering)
            whileHovering();
        runXdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        ok = waitFor("drag ended", 15000);
        // The drop's data is read from the source while the drop is handled, menu and all: it lives on until
        // then.
        QTest::qWait(1000);
    }
    if (source.state() != QProcess::NotRunning) {
        source.kill();
        source.waitForFinished(3000);
    } else {
        source.waitForFinished(3000);
    }
    return ok;
}

void runDragSource()
{
    DragOffer offer;
    offer.uriLines = qEnvironmentVariable("VZ_DRAG_URIS").split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    offer.format = qEnvironmentVariable("VZ_DRAG_FORMAT");
    offer.payload = QByteArray::fromHex(qgetenv("VZ_DRAG_PAYLOAD"));
    SourceWindow window(offer);
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setGeometry(sourceWindow);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(100);
    std::cout << "source ready" << std::endl;
    QElapsedTimer clock;
    clock.start();
    while (!window.ended && clock.elapsed() < 30000)
        QTest::qWait(20);
    EXPECT_TRUE(window.ended);
    // The target reads the data after the drag has ended; the test ends this program once it has.
    while (clock.elapsed() < 30000)
        QTest::qWait(20);
}

} // namespace overlays_test

TEST(Child, DISABLED_OverlayDragSource)
{
    overlays_test::runDragSource();
}
