#pragma once

// The engine the PDF tests run documents on: the real software back-end (its contexts, sample pools and
// converters), an output frame size the test sets, and PDF fixtures written into a temporary folder.

#include "libcore/media/image_sample.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/render/cpu_engine.h"
#include "tests/support/neutral_core.h"
#include "tests/support/pdf_fixtures.h"
#include "tests/support/temp_folder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <memory>

namespace pdf_test {

class PdfCore : public test_support::NeutralCore
{
public:
    PdfCore() : m_context(m_engine.createContext(0)) {}

    QSize frameSize() const override { return m_frameSize; }
    core::video::render::IEngine* renderEngine() const override
    {
        return const_cast<core::video::render::CpuEngine*>(&m_engine);
    }
    core::video::render::IContext* uiContext() const override { return m_context.get(); }

    void setFrameSize(QSize size)
    {
        m_frameSize = size;
        emit frameSizeChanged(size);
    }

private:
    core::video::render::CpuEngine m_engine;
    std::shared_ptr<core::video::render::IContext> m_context;
    QSize m_frameSize{1280, 720};
};

// Waits, handling events, until the condition holds; false after the time-out.
inline bool waitFor(std::function<bool()> const& condition, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

// The picture of a frame the software back-end made; null for anything else.
inline QImage imageOf(std::shared_ptr<core::media::IVideoSample> const& sample)
{
    auto const* image = dynamic_cast<core::media::ImageSample const*>(sample.get());
    return image ? image->image() : QImage();
}

struct Fixtures
{
    test_support::TempFolder folder;

    QString file(char const* name) const { return QString::fromStdString((folder.path() / name).string()); }

    // Writes the file once and returns its path.
    QString pdf(char const* name, std::vector<QSizeF> const& pages) const
    {
        QString const path = file(name);
        if (!test_support::writeTestPdf(path, pages))
            return {};
        return path;
    }
    QString twoA4() const
    {
        return pdf("two a4.pdf", {test_support::a4PortraitPoints, test_support::a4PortraitPoints});
    }
    // One A4 page that takes poppler about a second at 2 pixels per point.
    QString slow() const
    {
        QString const path = file("slow.pdf");
        return test_support::writeSlowPdf(path) ? path : QString();
    }
    // A long report of A4 pages.
    QString pages(int count) const
    {
        return pdf("long.pdf", std::vector<QSizeF>(std::size_t(count), test_support::a4PortraitPoints));
    }
};

} // namespace pdf_test
