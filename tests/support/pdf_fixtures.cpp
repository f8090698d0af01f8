/*
 * Makes PDF files with known content and offers the means to check how they are drawn. The writers
 * share one pattern: a QPdfWriter at 72 dpi without margins, one painter over all pages, and
 * success reported by the painter's end(). The outside tools run as child processes with a limit
 * of 30 s each, and a rendering comes back as an image that meanChannelDifference() can compare
 * with another.
 */
#include "tests/support/pdf_fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>

namespace test_support {

bool writeTestPdf(QString const& path, std::vector<QSizeF> const& pageSizes)
{
    if (pageSizes.empty())
        return false;
    QPdfWriter writer(path);
    // One unit a point, so that the drawing below is in the page's own measure.
    writer.setResolution(72);
    // Set before begin(), which opens the first page with the layout it finds.
    writer.setPageLayout(QPageLayout(QPageSize(pageSizes.front(), QPageSize::Point), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (std::size_t i = 0; i < pageSizes.size(); ++i) {
        QSizeF const size = pageSizes[i];
        if (i > 0) {
            // A new layout holds from the next page on, so it must come before newPage().
            writer.setPageLayout(QPageLayout(QPageSize(size, QPageSize::Point), QPageLayout::Portrait,
                                             QMarginsF(0, 0, 0, 0), QPageLayout::Point));
            if (!writer.newPage())
                return false;
        }
        QRectF const page(QPointF(0, 0), size);
        painter.setPen(QPen(QColor(200, 30, 30), 8));
        // The pen is 8 wide and centred on the rectangle, so an inset of 4 makes the frame cover 0
        // to 8, flush with the page edge.
        painter.drawRect(page.adjusted(4, 4, -4, -4));
        painter.fillRect(QRectF(20, 20, size.width() / 2 - 20, size.height() / 2 - 20), QColor(30, 90, 200));
        painter.setPen(QPen(QColor(20, 140, 40), 3));
        painter.drawLine(QPointF(20, size.height() - 20), QPointF(size.width() - 20, size.height() / 2));
        QFont font("DejaVu Sans");
        font.setPointSizeF(28);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(20, size.height() / 2 + 20, size.width() - 40, 60), Qt::AlignLeft,
                         QStringLiteral("Page %1").arg(i + 1));
    }
    // end() finishes the document. On the early returns the painter, declared after the writer, is
    // destroyed first, while its device still exists.
    return painter.end();
}

bool writeColourPagesPdf(QString const& path, std::vector<QColor> const& colours, QSizeF const& pageSize)
{
    if (colours.empty())
        return false;
    QPdfWriter writer(path);
    writer.setResolution(72);
    // One layout serves all pages, since they share a size.
    writer.setPageLayout(QPageLayout(QPageSize(pageSize, QPageSize::Point), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        if (i > 0 && !writer.newPage())
            return false;
        painter.fillRect(QRectF(QPointF(0, 0), pageSize), colours[i]);
    }
    return painter.end();
}

bool writeSlowPdf(QString const& path, int pages)
{
    if (pages < 1)
        return false;
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(a4PortraitPoints, QPageSize::Point), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !writer.newPage())
            return false;
        for (int i = 0; i < 4000; ++i) {
            // The page number shifts the outline hues, so pages differ in colour though their
            // shapes are the same.
            painter.setPen(QPen(QColor::fromHsv((i * 7 + page) % 360, 200, 200, 160), 0.8));
            painter.setBrush(QColor::fromHsv((i * 13) % 360, 120, 230, 40));
            // The centres repeat only after 5600 steps (the common period of 560 and 800), so all
            // 4000 differ; i = 20 gives (195, 280). They stay within 15 to 574 across and 20 to
            // 819 down.
            painter.drawEllipse(QPointF((i * 37) % 560 + 15, (i * 53) % 800 + 20), 10 + i % 40, 8 + i % 30);
        }
    }
    return painter.end();
}

QImage renderWithPdftoppm(QString const& pdfPath, int pageIndex, double dpi, int width, int height)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return {};
    QString const prefix = folder.filePath("page");
    // pdftoppm counts pages from 1, so index 0 becomes "-f 1 -l 1". With -singlefile it adds no
    // page number, and the output is exactly the prefix plus ".png".
    QString const page = QString::number(pageIndex + 1);
    QStringList arguments{"-png", "-f", page, "-l", page, "-singlefile"};
    // One positive measure alone is not enough; dpi then decides.
    if (width > 0 && height > 0)
        arguments << "-scale-to-x" << QString::number(width) << "-scale-to-y" << QString::number(height);
    else
        arguments << "-r" << QString::number(dpi, 'g', 10);
    arguments << pdfPath << prefix;
    QProcess process;
    process.start("pdftoppm", arguments);
    // waitForFinished() is also false when the program could not be started, so a missing tool
    // gives a null image too.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    // The image is loaded here, before the temporary folder is deleted on return.
    return QImage(prefix + ".png");
}

bool writeLockedCopy(QString const& pdfPath, QString const& lockedPath)
{
    QProcess process;
    process.start("qpdf", {"--encrypt", "u", "o", "256", "--", pdfPath, lockedPath});
    // Any exit code but 0 counts as failure, including the one qpdf uses for warnings.
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

double meanChannelDifference(QImage const& a, QImage const& b)
{
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return -1;
    // In RGB32 each pixel is one QRgb, whatever the input formats, and alpha stays out of the sum.
    QImage const x = a.convertToFormat(QImage::Format_RGB32);
    QImage const y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        auto const* p = reinterpret_cast<QRgb const*>(x.constScanLine(row));
        auto const* q = reinterpret_cast<QRgb const*>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            sum += std::abs(qRed(p[column]) - qRed(q[column])) + std::abs(qGreen(p[column]) - qGreen(q[column])) +
                   std::abs(qBlue(p[column]) - qBlue(q[column]));
        }
    }
    // Single pixels (10, 20, 30) and (13, 20, 24) give (3 + 0 + 6) / 3 = 3.
    return sum / (3.0 * x.width() * x.height());
}

} // namespace test_support
