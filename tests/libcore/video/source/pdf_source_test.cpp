/*
 * Draws a PDF source through a software-rendering core into a 640 by 360 image and checks the
 * picture, the reported size, the state and the error text. The fixture owns a temporary folder
 * and the core; a test writes its documents there, has the source factory make a source from a
 * path and draws it with drawWith. A frame arrives only after play and while the event loop turns,
 * so the good document is waited for with waitFor, whereas a document that cannot be opened has
 * failed as soon as the source is made.
 */
#include "libcore/video/helpers/painter.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/pdf/client.h"
#include "libcore/video/pdf/factory.h"
#include "libcore/video/render/cpu_engine.h"
#include "libcore/video/source/factory.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/source/pdf_source.h"

#include "tests/support/neutral_core.h"
#include "tests/support/pdf_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QThread>

VZ_USE_TEST_MAIN(gui_application);

using core::video::source::Pdf;
using core::video::source::Source;
namespace info = core::video::source::info;

namespace {

// The software back-end with a PDF factory, as the video core has it.
class PdfSourceCore : public test_support::NeutralCore
{
public:
    PdfSourceCore() : m_context(m_engine.createContext(0)), m_factory(this) {}
    core::video::render::IEngine* renderEngine() const override
    {
        // Inside this const method m_engine is const, but the interface hands out a mutable
        // pointer, hence the cast.
        return const_cast<core::video::render::CpuEngine*>(&m_engine);
    }
    core::video::render::IContext* uiContext() const override { return m_context.get(); }
    core::video::pdf::Factory* pdfFactory() override { return &m_factory; }

private:
    // The order of these members matters: the engine must be built before the constructor asks it
    // for a context, and it is destroyed last, after the factory and the context.
    core::video::render::CpuEngine m_engine;
    std::shared_ptr<core::video::render::IContext> m_context;
    core::video::pdf::Factory m_factory;
};

// Turns the event loop until the condition holds and gives up after 20 seconds. The condition is
// tested before any event is processed, so one that already holds returns true at once.
bool waitFor(std::function<bool()> const& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

// Neither optional result is preset here: a caller that passes its own sourceSize can tell from an
// unchanged value that the draw reported none. `after` receives the painter's transform as the
// draw left it.
QImage drawWith(Source& source, core::video::LayerTransform const& transform, QSizeF* sourceSize = nullptr,
                core::video::LayerTransform* after = nullptr)
{
    QImage image(640, 360, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    core::video::helpers::Painter painter(&image);
    painter.setLayerTransform(transform);
    QRect painted;
    source.draw(&painter, QRectF(0, 0, 640, 360), sourceSize, &painted);
    if (after)
        *after = painter.layerTransform();
    return image;
}

class PdfSource : public ::testing::Test
{
protected:
    QString file(char const* name) const { return QString::fromStdString((folder.path() / name).string()); }

    QSharedPointer<Source> make(QString const& path)
    {
        return core::video::source::create(&core, QSharedPointer<info::Info>(new info::PdfInfo(path)), 3);
    }

    // Declared before the core, so the folder is destroyed after it.
    test_support::TempFolder folder;
    PdfSourceCore core;
};

TEST_F(PdfSource, PlaysThePageUprightAndUnzoomedWhateverTheLayerTransform)
{
    QString const path = file("doc.pdf");
    ASSERT_TRUE(test_support::writeTestPdf(path, {test_support::a4PortraitPoints, test_support::a4PortraitPoints}));
    QSharedPointer<Source> const source = make(path);
    // The cast gives null if the factory made some other kind of source, which the next check
    // catches.
    auto* pdf = qobject_cast<Pdf*>(source.data());
    ASSERT_TRUE(pdf);
    EXPECT_EQ(source->state(), Source::Ready);
    ASSERT_TRUE(pdf->documentClient());
    EXPECT_TRUE(pdf->errorMessage().isEmpty());

    // Before the first frame: noise, and no size.
    QSizeF size(-1, -1);
    drawWith(*source, {}, &size);
    EXPECT_EQ(size, QSizeF(-1, -1));

    source->play();
    ASSERT_TRUE(waitFor([&] { return pdf->documentClient()->sample() != nullptr; }));
    QImage const plain = drawWith(*source, {}, &size);
    // An A4 portrait page is taller than wide, yet 16:9 is expected: the size is that of the
    // played frame, not of the page.
    EXPECT_EQ(size, QSizeF(1280, 720));

    core::video::LayerTransform turned;
    turned.rotation = core::video::Rotation::Rotate90;
    turned.scale = 2.0f;
    core::video::LayerTransform after;
    QImage const drawn = drawWith(*source, turned, nullptr, &after);
    EXPECT_EQ(drawn, plain);
    // Ignoring rotation and zoom must not cost the caller its settings: the painter still carries
    // both after the draw.
    EXPECT_EQ(after.rotation, core::video::Rotation::Rotate90);
    EXPECT_EQ(after.scale, 2.0f);

    // A flip still applies (resampled from the other side, so within a small bound).
    core::video::LayerTransform flipped;
    flipped.flipHorizontal = true;
    QImage const mirrored = drawWith(*source, flipped);
    EXPECT_LT(test_support::meanChannelDifference(mirrored, plain.mirrored(true, false)), 2.0);
    // Guards the check above: if the page looked the same when mirrored, a flip that did nothing
    // would pass it.
    EXPECT_GT(test_support::meanChannelDifference(mirrored, plain), 5.0);

    source->pause();
    EXPECT_FALSE(source->isPaused());
}

TEST_F(PdfSource, FilesThatCannotBeOpenedFailWithTheirMessage)
{
    QString const good = file("good.pdf");
    ASSERT_TRUE(test_support::writeTestPdf(good, {test_support::a4PortraitPoints}));
    ASSERT_TRUE(test_support::writeLockedCopy(good, file("locked.pdf")));
    {
        // The scope closes the file, so its bytes are written out before a source opens it.
        QFile bad(file("bad.pdf"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("%PDF-1.4\n%broken");
    }
    struct Case
    {
        QString path;
        char const* message;
    } const cases[] = {
        {file("locked.pdf"), "Unable to open the PDF document. Password required"},
        {file("missing.pdf"), "Unable to open the PDF document. File could not be opened"},
        {file("bad.pdf"), "Unable to open the PDF document. File is corrupted"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QSharedPointer<Source> const source = make(c.path);
        auto* pdf = qobject_cast<Pdf*>(source.data());
        ASSERT_TRUE(pdf);
        // No event has been processed since the source was made, so the failure is already known
        // when the factory returns.
        EXPECT_EQ(source->state(), Source::Failed);
        EXPECT_EQ(pdf->errorMessage().toStdString(), c.message);
        source->play();
        QSizeF size(-1, -1);
        QImage const drawn = drawWith(*source, {}, &size);
        EXPECT_EQ(size, QSizeF(-1, -1));
        // Noise, not the black canvas.
        EXPECT_NE(drawn.pixel(320, 180) | drawn.pixel(100, 100) | drawn.pixel(500, 300), qRgb(0, 0, 0));

        QImage overlay(400, 200, QImage::Format_ARGB32_Premultiplied);
        overlay.fill(Qt::transparent);
        QPainter painter(&overlay);
        source->drawForUser(&painter, QRectF(0, 0, 400, 200));
        painter.end();
        // The reference image needs its own fill, because the pixels of a new QImage are
        // uninitialised.
        EXPECT_NE(overlay, [] {
            QImage empty(400, 200, QImage::Format_ARGB32_Premultiplied);
            empty.fill(Qt::transparent);
            return empty;
        }());
    }
}

} // namespace
