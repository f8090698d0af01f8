#include "libcore/video/time/digital_skin.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace skin_concurrency_test {

QImage drawOnce(core::video::time::ISkin const& skin, QString const& text)
{
    QImage image(240, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    skin.draw(&painter, QRectF(0, 0, 240, 60), text);
    return image;
}

} // namespace skin_concurrency_test

using namespace skin_concurrency_test;

// A skin is measured on the UI thread while video threads draw it; all of them only read it.
TEST(SkinConcurrency, OneSkinMeasuredAndDrawnFromSeveralThreads)
{
    // Built on a thread of its own, as the dial builds it on a pool thread; the join hands it over.
    QSharedPointer<core::video::time::ISkin const> skin;
    std::thread builder(
        [&] { skin = core::video::time::createSkin(QStringLiteral(":plugins/clocks/clock2.svg"), Qt::yellow); });
    builder.join();
    ASSERT_TRUE(skin);
    QImage const expected = drawOnce(*skin, QStringLiteral("12:43"));
    QSizeF const expectedSize = skin->size(QStringLiteral("12:43"));

    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i)
                if (drawOnce(*skin, QStringLiteral("12:43")) != expected)
                    ++mismatches;
        });
    threads.emplace_back([&] {
        for (int i = 0; i < 2000; ++i)
            if (skin->size(QStringLiteral("12:43")) != expectedSize)
                ++mismatches;
    });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}
