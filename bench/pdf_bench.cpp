// Rendering one A4 page at 1080p (1080 pixels high, 764 wide) through the PDF layer against poppler's own
// command-line renderer, pdftoppm, rendering the same page of the same file to the same size in the same run.
// The layer is timed rendering an open document (what the document's render thread does per frame) and opening
// the file first (what pdftoppm must do every time); pdftoppm is timed as a whole process writing a PPM file,
// so its figure also holds the process start and the file's write.
//
// Then a document of 300 pages is opened as the UI thread opens one (the file opened and laid out), once alone and
// once while another document renders frames of a large page on its own thread: the second figure is what the UI
// thread waits when the two share anything.
//
//     QT_QPA_PLATFORM=offscreen vz_pdf_bench [repetitions, default 15]

#include "libcore/media/i_video_sample.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/pdf/pdfium/document.h"
#include "libcore/video/render/cpu_engine.h"
#include "platform/pdf/document.h"
#include "tests/support/neutral_core.h"
#include "tests/support/pdf_fixtures.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(char const* what)
{
    std::fprintf(stderr, "vz_pdf_bench: %s\n", what);
    std::exit(1);
}

// One unit a point on A4 pages without margins.
void useA4Points(QPdfWriter& writer)
{
    writer.setResolution(72);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
}

// A page with the usual weight of a slide or a report page: a gradient, shapes and some sixty lines of text.
void writeDocument(QString const& path)
{
    QPdfWriter writer(path);
    useA4Points(writer);
    QPainter painter(&writer);
    QLinearGradient gradient(0, 0, 595, 200);
    gradient.setColorAt(0, QColor(30, 90, 200));
    gradient.setColorAt(1, QColor(200, 60, 40));
    painter.fillRect(QRectF(0, 0, 595, 160), gradient);
    painter.setPen(QPen(QColor(20, 140, 40), 2));
    for (int i = 0; i < 12; ++i)
        painter.drawEllipse(QPointF(60 + i * 42, 200), 18, 18);
    QFont font("DejaVu Sans");
    font.setPointSizeF(9);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int line = 0; line < 60; ++line) {
        painter.drawText(QPointF(40, 240 + line * 10),
                         QStringLiteral("Line %1: the quick brown fox jumps over the lazy dog, 0123456789 and so on.")
                             .arg(line + 1));
    }
    painter.end();
}

// A long report: `pages` A4 pages, each with a heading and a few lines, so that opening measures many pages.
void writeLongDocument(QString const& path, int pages)
{
    QPdfWriter writer(path);
    useA4Points(writer);
    QPainter painter(&writer);
    QFont font("DejaVu Sans");
    font.setPointSizeF(11);
    painter.setFont(font);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.drawText(QPointF(40, 60), QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages));
        for (int line = 0; line < 8; ++line)
            painter.drawText(QPointF(40, 100 + line * 14),
                             QStringLiteral("A line of the report, number %1.").arg(line));
    }
    painter.end();
}

// The software back-end, as a document's render thread sees the video engine.
class SoftwareCore : public test_support::NeutralCore
{
public:
    SoftwareCore() : m_context(m_engine.createContext(0)) {}
    core::video::render::IEngine* renderEngine() const override
    {
        return const_cast<core::video::render::CpuEngine*>(&m_engine);
    }
    core::video::render::IContext* uiContext() const override { return m_context.get(); }

private:
    core::video::render::CpuEngine m_engine;
    std::shared_ptr<core::video::render::IContext> m_context;
};

struct Figures
{
    double median = 0;
    double best = 0;
    double worst = 0;
};

// pause: a wait before each repetition, outside the timing.
Figures measure(int repetitions, std::function<void()> const& work,
                std::chrono::milliseconds pause = std::chrono::milliseconds(0))
{
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) {
        std::this_thread::sleep_for(pause);
        auto const start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times.back()};
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    int const repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    QTemporaryDir folder;
    if (!folder.isValid())
        fail("no temporary folder");
    QString const path = folder.filePath("page.pdf");
    writeDocument(path);

    auto document = platform::pdf::Document::open(path);
    if (!document)
        fail("the layer cannot open the fixture");
    double const scale = 1080.0 / document->pageSize(0).height();
    QSize const size = document->renderSize(0, scale, 0);

    QImage reference;
    auto const pdftoppm = [&] {
        QProcess process;
        // The same resolution as the layer's scale: pdftoppm's -scale-to-x/-y would stretch the axes apart.
        process.start("pdftoppm", {"-f", "1", "-l", "1", "-singlefile", "-r", QString::number(72.0 * scale, 'g', 10),
                                   path, folder.filePath("out")});
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            fail("pdftoppm failed (is poppler-utils installed?)");
    };
    QImage ours;
    Figures const layer = measure(repetitions, [&] { ours = document->renderPage(0, scale, 0); });
    Figures const layerWithOpen = measure(repetitions, [&] {
        auto fresh = platform::pdf::Document::open(path);
        ours = fresh->renderPage(0, scale, 0);
    });
    Figures const tool = measure(repetitions, pdftoppm);

    // A whole document frame: a 1920 x 1080 view of the page at the same scale, from the new view rectangle to the
    // converted frame, on the software back-end (the page rasterised, painted into the frame, converted).
    SoftwareCore core;
    core::video::pdf::pdfium::Document frames(&core, path, std::make_shared<std::mutex>());
    frames.setScaleFactor(scale);
    frames.startRender();
    int step = 0;
    auto const frame = [&] {
        auto const before = frames.sample();
        frames.setViewRect(QRect(0, ++step % 2, 1920, 1080));
        auto const deadline = Clock::now() + std::chrono::seconds(20);
        while (frames.sample() == before) {
            if (Clock::now() > deadline)
                fail("the document made no frame");
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    };
    frame();
    Figures const documentFrame = measure(repetitions, frame);
    frames.stopRender();
    reference = QImage(folder.filePath("out.ppm"));

    // Opening a long document as the factory does, handed the lock the factory hands all its documents.
    int const longPages = 300;
    QString const longPath = folder.filePath("long.pdf");
    writeLongDocument(longPath, longPages);
    auto const sharedLock = std::make_shared<std::mutex>();
    auto const openLong = [&] {
        core::video::pdf::pdfium::Document opened(nullptr, longPath, sharedLock);
        if (opened.pageCount() != longPages)
            fail("the long document does not open with all its pages");
    };
    openLong();
    Figures const longOpen = measure(repetitions, openLong);
    Figures const longOpenFile = measure(repetitions, [&] {
        if (!platform::pdf::Document::open(longPath))
            fail("the layer cannot open the long document");
    });

    // The same while a document of the same factory renders a heavy page into large frames without a pause.
    QString const heavyPath = folder.filePath("heavy.pdf");
    if (!test_support::writeSlowPdf(heavyPath))
        fail("cannot write the slow document");
    auto const heavyPage = platform::pdf::Document::open(heavyPath);
    if (!heavyPage)
        fail("the layer cannot open the heavy fixture");
    Figures const heavyRender = measure(3, [&] { heavyPage->renderPage(0, 2.0, 0, QRect(0, 0, 1190, 1684)); });
    core::video::pdf::pdfium::Document heavy(&core, heavyPath, sharedLock);
    heavy.setScaleFactor(2.0);
    heavy.startRender();
    std::atomic<bool> rendering{true};
    std::atomic<int> heavyFrames{0};
    std::thread viewer([&] {
        int row = 0;
        while (rendering) {
            auto const before = heavy.sample();
            heavy.setViewRect(QRect(0, 40 + (++row % 2), 1190, 1684));
            while (rendering && heavy.sample() == before)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            ++heavyFrames;
        }
    });
    auto const heavyFrameStart = Clock::now();
    while (heavyFrames < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    double const heavyFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - heavyFrameStart).count() / 2.0;
    // Each open a while after the last, so that the opens fall at different points of the other document's frames
    // rather than all into the short gap between two of them.
    Figures const longOpenBusy =
        measure(repetitions, openLong, std::chrono::milliseconds(int(heavyRender.median / 3) + 1));
    rendering = false;
    viewer.join();
    heavy.stopRender();

    double difference = -1;
    // pdftoppm rounds the page size where the layer takes the ceiling: the common part is compared.
    QSize const common = ours.size().boundedTo(reference.size());
    if (!reference.isNull() && std::abs(reference.width() - ours.width()) <= 1 &&
        std::abs(reference.height() - ours.height()) <= 1) {
        QImage const a = ours.copy(QRect(QPoint(0, 0), common)).convertToFormat(QImage::Format_RGB32);
        QImage const b = reference.copy(QRect(QPoint(0, 0), common)).convertToFormat(QImage::Format_RGB32);
        double sum = 0;
        for (int y = 0; y < a.height(); ++y) {
            auto const* p = reinterpret_cast<QRgb const*>(a.constScanLine(y));
            auto const* q = reinterpret_cast<QRgb const*>(b.constScanLine(y));
            for (int x = 0; x < a.width(); ++x)
                sum += std::abs(qRed(p[x]) - qRed(q[x])) + std::abs(qGreen(p[x]) - qGreen(q[x])) +
                       std::abs(qBlue(p[x]) - qBlue(q[x]));
        }
        difference = sum / (3.0 * a.width() * a.height());
    }

    std::printf("A4 page at %d x %d pixels (scale %.4f; pdftoppm %d x %d), %d repetitions, milliseconds\n",
                size.width(), size.height(), scale, reference.width(), reference.height(), repetitions);
    std::printf("%-44s %10s %10s\n", "", "median", "best");
    std::printf("%-44s %10.2f %10.2f\n", "layer: render an open document", layer.median, layer.best);
    std::printf("%-44s %10.2f %10.2f\n", "layer: open the file and render", layerWithOpen.median, layerWithOpen.best);
    std::printf("%-44s %10.2f %10.2f\n", "pdftoppm: whole process, PPM written", tool.median, tool.best);
    std::printf("%-44s %10.2f %10.2f\n", "document: 1920 x 1080 frame, software", documentFrame.median,
                documentFrame.best);
    std::printf("ratio layer render / pdftoppm (medians): %.3f\n", layer.median / tool.median);
    std::printf("%-44s %10s %10s %10s\n", "", "median", "best", "worst");
    std::printf("%-44s %10.2f %10.2f %10.2f\n", "layer: open the 300-page file alone", longOpenFile.median,
                longOpenFile.best, longOpenFile.worst);
    std::printf("%-44s %10.2f %10.2f %10.2f\n", "document: open 300 pages", longOpen.median, longOpen.best,
                longOpen.worst);
    std::printf("%-44s %10.2f %10.2f %10.2f\n", "document: open 300 pages, another rendering", longOpenBusy.median,
                longOpenBusy.best, longOpenBusy.worst);
    std::printf("(the other document's frame: about %.1f ms; its page alone: %.1f ms)\n", heavyFrameMs,
                heavyRender.median);
    if (difference >= 0)
        std::printf("mean difference per channel against pdftoppm's picture: %.3f of 255\n", difference);
    else
        std::printf("pdftoppm's picture has another size (%d x %d); not compared\n", reference.width(),
                    reference.height());
    return 0;
}
