#include "tests/ui/video/overlays/drag_source.h"

#include "tests/support/child_process.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDrag>
#include <QElapsedTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <iostream>

#include <unistd.h>

namespace overlays_test {

namespace {

QRect const sourceWindow(0, 0, 120, 120);

class SourceWindow : public QWidget
{
public:
    void offer(DragOffer offer)
    {
        m_offer = std::move(offer);
        ended = false;
    }

    bool ended = false;

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* const data = new QMimeData;
        if (!m_offer.uriLines.isEmpty())
            data->setData(QStringLiteral("text/uri-list"), m_offer.uriLines.join(QStringLiteral("\r\n")).toUtf8());
        if (!m_offer.format.isEmpty())
            data->setData(m_offer.format, m_offer.payload);
        // The target reads the data after the drag has ended: Qt keeps the drag, and its data, until then.
        auto* const drag = new QDrag(this);
        drag->setMimeData(data);
        Qt::DropAction const action = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
        std::cout << "drag ended " << int(action) << std::endl;
        ended = true;
    }

private:
    DragOffer m_offer;
};

// One drag's offer as a line of the child's input: the three fields in hex, "-" for an empty one.
QByteArray field(QByteArray const& bytes)
{
    return bytes.isEmpty() ? QByteArrayLiteral("-") : bytes.toHex();
}

QByteArray unfield(QByteArray const& text)
{
    return text == "-" ? QByteArray() : QByteArray::fromHex(text);
}

QByteArray offerLine(DragOffer const& offer)
{
    return "offer " + field(offer.uriLines.join(QLatin1Char('\n')).toUtf8()) + ' ' + field(offer.format.toUtf8()) + ' ' +
           field(offer.payload) + '\n';
}

DragOffer offerOf(QList<QByteArray> const& words)
{
    DragOffer offer;
    offer.uriLines = QString::fromUtf8(unfield(words.value(1))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    offer.format = QString::fromUtf8(unfield(words.value(2)));
    offer.payload = unfield(words.value(3));
    return offer;
}

// The source program, started once and kept for the program's later drags: starting it costs more processor
// time than the drag itself. It goes with the application object, or at once when a drag failed, so that the
// next drag starts afresh.
class Source
{
public:
    QProcess* started()
    {
        if (m_process && m_process->state() == QProcess::Running)
            return m_process;
        stop();
        m_process = new QProcess(QCoreApplication::instance());
        test_support::startChild(*m_process, "OverlayDragSource");
        m_output.clear();
        return m_process;
    }

    // Sends a command and waits for the source's answer, with events running.
    bool ask(QByteArray const& command, QByteArray const& answer, int ms)
    {
        if (!m_process)
            return false;
        m_output.clear();
        m_process->write(command);
        return waitFor(answer, ms);
    }

    bool waitFor(QByteArray const& line, int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (m_process && !m_output.contains(line) && clock.elapsed() < ms &&
               m_process->state() != QProcess::NotRunning) {
            QTest::qWait(20);
            m_output += m_process->readAll();
        }
        if (m_process)
            m_output += m_process->readAll();
        return m_output.contains(line);
    }

    void stop()
    {
        if (!m_process)
            return;
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
        delete m_process;
    }

private:
    QPointer<QProcess> m_process;
    QByteArray m_output;
};

Source& source()
{
    static Source kept;
    return kept;
}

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
    Source& kept = source();
    bool ok = kept.started() != nullptr && kept.ask(offerLine(offer), "source ready", 15000);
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
        ok = kept.waitFor("drag ended", 15000);
        // The drop's data is read from the source while the drop is handled, menu and all: its window stays until
        // then.
        QTest::qWait(1000);
        ok = ok && kept.ask("hide\n", "source hidden", 5000);
    }
    if (!ok)
        kept.stop();
    return ok;
}

void runDragSource()
{
    SourceWindow window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setGeometry(sourceWindow);
    // The commands come on the input, a line each; its end (the test program went) ends this one.
    QByteArray input;
    bool done = false;
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, &window, [&] {
        char bytes[4096];
        ssize_t const got = ::read(STDIN_FILENO, bytes, sizeof bytes);
        commands.setEnabled(false);
        if (got <= 0) {
            done = true;
            return;
        }
        input.append(bytes, int(got));
        for (int end = input.indexOf('\n'); end >= 0; end = input.indexOf('\n')) {
            QList<QByteArray> const words = input.left(end).split(' ');
            input.remove(0, end + 1);
            if (words.value(0) == "offer") {
                window.offer(offerOf(words));
                window.show();
                window.raise();
                EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
                QTest::qWait(100);
                std::cout << "source ready" << std::endl;
            } else if (words.value(0) == "hide") {
                window.hide();
                std::cout << "source hidden" << std::endl;
            }
        }
        // Off while a command runs its events: the next one is read once this one is answered.
        commands.setEnabled(true);
    });
    while (!done)
        QTest::qWait(20);
}

} // namespace overlays_test

TEST(Child, DISABLED_OverlayDragSource)
{
    overlays_test::runDragSource();
}
