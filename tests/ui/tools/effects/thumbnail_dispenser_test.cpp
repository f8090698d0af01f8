#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/thumbnail_files.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

VZ_USE_TEST_MAIN(gui_application);

namespace effect_thumbnails {

using ui::tools::effects::ThumbnailDispenser;
using ui::tools::effects::ThumbnailFuture;

class ThumbnailDispenserTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        dispenser.reset();
        // Let a held load go, and let every load end before the files go.
        files.log->holding = false;
        files.log->gate.release(100);
        QThreadPool::globalInstance()->waitForDone(20000);
    }

    void makeDispenser() { dispenser = std::make_unique<ThumbnailDispenser>(files.reader()); }

    // The picture the request ends with; null also when it never ended (the failure says so).
    QPixmap ask(EffectHash const& hash, QSize size, Qt::AspectRatioMode mode)
    {
        std::shared_ptr<ThumbnailFuture> const future = dispenser->request(hash, size, mode);
        EXPECT_TRUE(future);
        if (!future)
            return {};
        EXPECT_TRUE(waitForFinished(*future));
        return future->result();
    }

    static bool waitForFinished(ThumbnailFuture& future, int ms = 10000)
    {
        QSignalSpy finished(&future, &ThumbnailFuture::finished);
        return finished.count() > 0 || finished.wait(ms);
    }

    // Events and pool work of this moment, without waiting for anything to come.
    static void settle()
    {
        QThreadPool::globalInstance()->waitForDone(10000);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    ThumbnailFiles files;
    std::unique_ptr<ThumbnailDispenser> dispenser;
};

// The grid's box (130 by 80, fitted), the selected list's (24 by 24, filled) and a stretched one, from PNG and JPEG
// files: each answer has the shape of its box, and the same request again comes from the cache, letterboxed
// pictures included.
TEST_F(ThumbnailDispenserTest, PicturesFitTheirBoxAndTheSameRequestAgainComesFromTheCache)
{
    struct Case
    {
        char const* file;
        QSize stored;
        QSize box;
        Qt::AspectRatioMode mode;
        QSize expected;
    };
    Case const cases[] = {
        {"letterboxed.png", {320, 240}, {130, 80}, Qt::KeepAspectRatio, {106, 80}},
        {"pillarboxed.jpg", {200, 400}, {130, 80}, Qt::KeepAspectRatio, {40, 80}},
        {"exact.png", {260, 160}, {130, 80}, Qt::KeepAspectRatio, {130, 80}},
        {"filled.jpg", {320, 240}, {24, 24}, Qt::KeepAspectRatioByExpanding, {32, 24}},
        {"stretched.png", {320, 240}, {130, 80}, Qt::IgnoreAspectRatio, {130, 80}},
        {"unscaled.png", {50, 30}, {-1, -1}, Qt::KeepAspectRatio, {50, 30}},
    };
    makeDispenser();
    int index = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.file);
        EffectHash const hash = hashOf(index++);
        files.addPicture(hash, QString::fromLatin1(c.file), drawnPicture(c.stored, Qt::darkCyan));
        QPixmap const first = ask(hash, c.box, c.mode);
        EXPECT_EQ(first.size(), c.expected);
        EXPECT_EQ(files.log->timesAsked(hash), 1);
        QPixmap const again = ask(hash, c.box, c.mode);
        EXPECT_EQ(again.size(), c.expected);
        EXPECT_EQ(files.log->timesAsked(hash), 1) << "the second request is answered from the cache";
        // The picture is the stored one scaled, not an empty one of the right size.
        QColor const seen = again.toImage().pixelColor(again.width() / 2, 3 * again.height() / 4);
        QColor const drawn(Qt::darkCyan);
        EXPECT_LE(std::abs(seen.red() - drawn.red()) + std::abs(seen.green() - drawn.green()) +
                      std::abs(seen.blue() - drawn.blue()),
                  48)
            << seen.name().toStdString();
    }
}

// Scrolling back and forth between the grid and the selected list asks for both sizes of one effect in turn:
// both stay cached.
TEST_F(ThumbnailDispenserTest, TwoBoxesOfOneEffectAreCachedApart)
{
    makeDispenser();
    EffectHash const hash = hashOf(1);
    files.addPicture(hash, QStringLiteral("both.png"), drawnPicture({320, 240}, Qt::darkRed));
    EXPECT_EQ(ask(hash, {130, 80}, Qt::KeepAspectRatio).size(), QSize(106, 80));
    EXPECT_EQ(ask(hash, {24, 24}, Qt::KeepAspectRatioByExpanding).size(), QSize(32, 24));
    EXPECT_EQ(ask(hash, {24, 24}, Qt::KeepAspectRatio).size(), QSize(24, 18)) << "another mode is another picture";
    EXPECT_EQ(files.log->timesAsked(hash), 3);
    EXPECT_EQ(ask(hash, {130, 80}, Qt::KeepAspectRatio).size(), QSize(106, 80));
    EXPECT_EQ(ask(hash, {24, 24}, Qt::KeepAspectRatioByExpanding).size(), QSize(32, 24));
    EXPECT_EQ(files.log->timesAsked(hash), 3);
}

// Files that are not pictures, cut short or empty, and effects without any file: the future still finishes, with
// a null picture, on the interface thread; nothing is cached, so the next request reads again (and gets the
// picture once the file is whole).
TEST_F(ThumbnailDispenserTest, PicturesThatDoNotDecodeFinishNullAndAreReadAgain)
{
    QByteArray whole;
    QBuffer buffer(&whole);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(drawnPicture({64, 48}, Qt::blue).save(&buffer, "PNG"));
    struct Case
    {
        char const* name;
        QByteArray bytes;
        bool hasFile;
    };
    Case const cases[] = {
        {"text.png", QByteArray("this is no picture at all"), true},
        {"cut.png", whole.left(whole.size() / 3), true},
        {"empty.jpg", QByteArray(), true},
        {"garbage.jpg", QByteArray(4096, '\xff'), true},
        {"no file", QByteArray(), false},
    };
    makeDispenser();
    int index = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EffectHash const hash = hashOf(100 + index++);
        if (c.hasFile)
            files.addBytes(hash, QString::fromLatin1(c.name), c.bytes);
        std::shared_ptr<ThumbnailFuture> const future = dispenser->request(hash, {130, 80}, Qt::KeepAspectRatio);
        ASSERT_TRUE(future);
        bool onInterfaceThread = false;
        QObject::connect(future.get(), &ThumbnailFuture::finished,
                         [&] { onInterfaceThread = QThread::currentThread() == qApp->thread(); });
        ASSERT_TRUE(waitForFinished(*future));
        EXPECT_TRUE(future->result().isNull());
        EXPECT_TRUE(onInterfaceThread);
        EXPECT_TRUE(ask(hash, {130, 80}, Qt::KeepAspectRatio).isNull());
        EXPECT_EQ(files.log->timesAsked(hash), 2);
        files.addBytes(hash, QStringLiteral("whole%1.png").arg(index), whole);
        EXPECT_EQ(ask(hash, {130, 80}, Qt::KeepAspectRatio).size(), QSize(106, 80));
        EXPECT_EQ(files.log->timesAsked(hash), 3);
    }
}

// A catalogue that fails while reading gives no picture, and the next request is served as usual.
TEST_F(ThumbnailDispenserTest, AReaderThatThrowsGivesANullPicture)
{
    EffectHash const failing = hashOf(1);
    EffectHash const fine = hashOf(2);
    files.addPicture(fine, QStringLiteral("fine.png"), drawnPicture({130, 80}, Qt::gray));
    ThumbnailDispenser::Reader const reader = files.reader();
    dispenser = std::make_unique<ThumbnailDispenser>([reader, failing](EffectHash const& hash) {
        if (hash == failing)
            throw std::runtime_error("the state store is gone");
        return reader(hash);
    });
    EXPECT_TRUE(ask(failing, {130, 80}, Qt::KeepAspectRatio).isNull());
    EXPECT_EQ(ask(fine, {130, 80}, Qt::KeepAspectRatio).size(), QSize(130, 80));
}

TEST_F(ThumbnailDispenserTest, TheZeroHashGivesNoFutureAndReadsNothing)
{
    makeDispenser();
    EXPECT_EQ(dispenser->request(EffectHash(), {130, 80}, Qt::KeepAspectRatio), nullptr);
    settle();
    EXPECT_EQ(files.log->totalAsked(), 0);
}

// The grid lets tiles go before their turn: their requests cost no load, and the ones still held are answered in
// the order they were made.
TEST_F(ThumbnailDispenserTest, RequestsLetGoBeforeTheirTurnAreSkipped)
{
    files.log->holding = true;
    makeDispenser();
    for (int i = 0; i < 5; ++i)
        files.addPicture(hashOf(i), QStringLiteral("%1.png").arg(i), drawnPicture({40, 40}, Qt::gray));
    std::vector<std::shared_ptr<ThumbnailFuture>> kept;
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) {
        auto future = dispenser->request(hashOf(i), {20, 20}, Qt::KeepAspectRatio);
        if (i % 2 == 1)
            continue; // let go at once
        QObject::connect(future.get(), &ThumbnailFuture::finished, [&order, i] { order.push_back(i); });
        kept.push_back(future);
    }
    ASSERT_TRUE(files.log->entered.tryAcquire(1, 10000)) << "the first load started";
    files.log->holding = false;
    files.log->gate.release();
    ASSERT_TRUE(waitForFinished(*kept.back()));
    EXPECT_EQ(order, (std::vector<int>{0, 2, 4}));
    for (auto const& future : kept)
        EXPECT_EQ(future->result().size(), QSize(20, 20));
    EXPECT_EQ(files.log->timesAsked(hashOf(1)), 0);
    EXPECT_EQ(files.log->timesAsked(hashOf(3)), 0);
    EXPECT_EQ(files.log->totalAsked(), 3);
}

// A future let go while its picture loads hears nothing, but the picture is cached for the next one.
TEST_F(ThumbnailDispenserTest, AFutureLetGoDuringItsLoadStillFillsTheCache)
{
    files.log->holding = true;
    makeDispenser();
    EffectHash const hash = hashOf(7);
    files.addPicture(hash, QStringLiteral("7.png"), drawnPicture({80, 80}, Qt::gray));
    auto future = dispenser->request(hash, {40, 40}, Qt::KeepAspectRatio);
    ASSERT_TRUE(files.log->entered.tryAcquire(1, 10000));
    future.reset();
    files.log->holding = false;
    files.log->gate.release();
    ASSERT_TRUE(files.log->returned.tryAcquire(1, 10000));
    EXPECT_EQ(ask(hash, {40, 40}, Qt::KeepAspectRatio).size(), QSize(40, 40));
    EXPECT_EQ(files.log->timesAsked(hash), 1);
}

// The catalogue deletes an effect: its pictures go from the cache, the next request reads the catalogue again and,
// the effect being gone, gets a null picture. Other effects stay cached.
TEST_F(ThumbnailDispenserTest, ARemovedEffectIsReadAgain)
{
    makeDispenser();
    EffectHash const gone = hashOf(1);
    EffectHash const kept = hashOf(2);
    files.addPicture(gone, QStringLiteral("gone.png"), drawnPicture({130, 80}, Qt::red));
    files.addPicture(kept, QStringLiteral("kept.png"), drawnPicture({130, 80}, Qt::green));
    EXPECT_FALSE(ask(gone, {130, 80}, Qt::KeepAspectRatio).isNull());
    EXPECT_FALSE(ask(gone, {24, 24}, Qt::KeepAspectRatioByExpanding).isNull());
    EXPECT_FALSE(ask(kept, {130, 80}, Qt::KeepAspectRatio).isNull());

    files.forget(gone);
    dispenser->removeFromCache(gone);
    EXPECT_TRUE(ask(gone, {130, 80}, Qt::KeepAspectRatio).isNull());
    EXPECT_TRUE(ask(gone, {24, 24}, Qt::KeepAspectRatioByExpanding).isNull());
    EXPECT_EQ(files.log->timesAsked(gone), 4);
    EXPECT_FALSE(ask(kept, {130, 80}, Qt::KeepAspectRatio).isNull());
    EXPECT_EQ(files.log->timesAsked(kept), 1);
}

// The deletion comes while the effect's picture is being read: what was read is handed out, but not cached, so
// that the deleted effect's old picture does not come back from the cache.
TEST_F(ThumbnailDispenserTest, AnEffectRemovedDuringItsLoadIsNotCached)
{
    files.log->holding = true;
    makeDispenser();
    EffectHash const hash = hashOf(3);
    files.addPicture(hash, QStringLiteral("3.png"), drawnPicture({130, 80}, Qt::red));
    auto const future = dispenser->request(hash, {130, 80}, Qt::KeepAspectRatio);
    ASSERT_TRUE(files.log->entered.tryAcquire(1, 10000));
    dispenser->removeFromCache(hash);
    files.log->holding = false;
    files.log->gate.release();
    ASSERT_TRUE(waitForFinished(*future));
    EXPECT_FALSE(future->result().isNull());
    files.forget(hash);
    EXPECT_TRUE(ask(hash, {130, 80}, Qt::KeepAspectRatio).isNull());
    EXPECT_EQ(files.log->timesAsked(hash), 2);
}

// More effects than the cache holds: the ones used least recently leave first, and a hit counts as a use.
TEST_F(ThumbnailDispenserTest, TheCacheKeepsTheThousandPicturesUsedLast)
{
    makeDispenser();
    QString const path = files.folder.filePath(QStringLiteral("small.png"));
    ASSERT_TRUE(drawnPicture({16, 12}, Qt::gray).save(path));
    int const limit = ThumbnailDispenser::cacheLimit;
    for (int i = 0; i <= limit + 1; ++i)
        files.mapFile(hashOf(i), path);

    std::vector<std::shared_ptr<ThumbnailFuture>> futures;
    for (int i = 0; i < limit; ++i)
        futures.push_back(dispenser->request(hashOf(i), {8, 6}, Qt::KeepAspectRatio));
    ASSERT_TRUE(waitForFinished(*futures.back(), 30000));
    for (auto const& future : futures)
        ASSERT_EQ(future->result().size(), QSize(8, 6));
    EXPECT_EQ(files.log->totalAsked(), limit);

    // The oldest is used again, then one more effect comes: the second oldest goes.
    EXPECT_FALSE(ask(hashOf(0), {8, 6}, Qt::KeepAspectRatio).isNull());
    EXPECT_FALSE(ask(hashOf(limit), {8, 6}, Qt::KeepAspectRatio).isNull());
    EXPECT_EQ(files.log->totalAsked(), limit + 1);
    EXPECT_FALSE(ask(hashOf(0), {8, 6}, Qt::KeepAspectRatio).isNull());
    EXPECT_FALSE(ask(hashOf(limit - 1), {8, 6}, Qt::KeepAspectRatio).isNull());
    EXPECT_EQ(files.log->totalAsked(), limit + 1) << "the one used again and the newest stayed";
    EXPECT_FALSE(ask(hashOf(1), {8, 6}, Qt::KeepAspectRatio).isNull());
    EXPECT_EQ(files.log->timesAsked(hashOf(1)), 2) << "the least recently used one left";
}

// The panel closes while a picture loads: the dispenser goes at once, without waiting for the catalogue; the load
// ends later on the pool and its picture goes nowhere; no waiting request is answered.
TEST_F(ThumbnailDispenserTest, DestroyingTheDispenserDuringALoadDoesNotWaitForIt)
{
    files.log->holding = true;
    makeDispenser();
    for (int i = 0; i < 3; ++i)
        files.addPicture(hashOf(i), QStringLiteral("%1.jpg").arg(i), drawnPicture({640, 480}, Qt::darkBlue));
    std::vector<std::shared_ptr<ThumbnailFuture>> futures;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (int i = 0; i < 3; ++i) {
        futures.push_back(dispenser->request(hashOf(i), {130, 80}, Qt::KeepAspectRatio));
        spies.push_back(std::make_unique<QSignalSpy>(futures.back().get(), &ThumbnailFuture::finished));
    }
    ASSERT_TRUE(files.log->entered.tryAcquire(1, 10000)) << "the first load is reading";

    dispenser.reset();
    EXPECT_FALSE(files.log->returned.tryAcquire()) << "the destructor came back while the reader was still held";

    files.log->holding = false;
    files.log->gate.release();
    ASSERT_TRUE(files.log->returned.tryAcquire(1, 10000));
    settle();
    for (auto const& spy : spies)
        EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(files.log->totalAsked(), 1) << "no further load started";
}

} // namespace effect_thumbnails
