#include "libcore/settings/types/effect_hash.h"
#include "libcore/settings/types/effect_info.h"
#include "libcore/video/effects/dummy_effect.h"
#include "libcore/video/effects/group_effect_file.h"
#include "libcore/video/effects/info_loader.h"
#include "libcore/video/effects/vzv2/effect_creator.h"
#include "tests/libcore/video/effects/package_fixtures.h"
#include "tests/support/temp_folder.h"

#include <QFile>
#include <QImage>
#include <QMetaType>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace core::video::effects;

namespace {

// Runs body(index) on several threads released together, so that first uses really race.
template <typename Body> void runTogether(int threads, Body body)
{
    std::atomic<int> waiting{threads};
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back([&, i] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0)
                std::this_thread::yield();
            body(i);
        });
    }
    for (auto& worker : workers)
        worker.join();
}

// Must run before anything else in this process touches the tables: their first use is what races.
TEST(EffectsConcurrency, SharedTablesBuiltOnFirstUseFromManyThreads)
{
    std::atomic<int> mismatches{0};
    runTogether(8, [&](int index) {
        registerEffectHashMetaTypes();
        if (allCategories().size() != 13u)
            ++mismatches;
        if (categoryName(static_cast<CategoryType>(index % 13)).isEmpty())
            ++mismatches;
        if (categoryTypeByName(QStringLiteral("gifs")) != Gifs)
            ++mismatches;
        if (extensionType(QStringLiteral("WEBP")) != Webp)
            ++mismatches;
        if (vzv2::vzv2EngineTypeToString(EngineType::Group, false) != QStringLiteral("group"))
            ++mismatches;
    });
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(QMetaType::type("core::video::effects::EffectHash"), qMetaTypeId<EffectHash>());
}

// The stack's editing thread shows and hides an effect while the video thread draws it and reads its state.
TEST(EffectsConcurrency, VisualStateChangedWhileTheVideoThreadReadsIt)
{
    DummyEffect effect;
    std::atomic<bool> done{false};
    std::atomic<int> unknown{0};
    std::thread video([&] {
        QImage frame(8, 8, QImage::Format_ARGB32_Premultiplied);
        while (!done.load()) {
            auto const state = effect.visualState();
            if (state != AbstractEffect::VisualState::Hidden && state != AbstractEffect::VisualState::Shown &&
                state != AbstractEffect::VisualState::Hiding)
                ++unknown;
            effect.draw(&frame, nullptr);
        }
    });
    for (int i = 0; i < 20000; ++i) {
        effect.show();
        effect.setVisualState(AbstractEffect::VisualState::Hiding);
        effect.hide();
    }
    done = true;
    video.join();
    EXPECT_EQ(unknown.load(), 0);
    EXPECT_EQ(effect.visualState(), AbstractEffect::VisualState::Hidden);
}

// The catalogue hands its loaders to a pool that runs them on its threads and deletes them there.
TEST(EffectsConcurrency, LoadersRunAndDeletedByAThreadPool)
{
    test_support::TempFolder folder;
    auto const file = folder.path() / "pooled.vzv";
    effects_test::makeZip(file, {{"effect.json", effects_test::effectJson()},
                                 {"images/thumbnail/small.jpg",
                                  effects_test::imageBytes(effects_test::filledImage(72, 54, Qt::red), "PNG")}});
    auto const data = QByteArray::fromStdString(test_support::fileBytes(file));
    auto const expected = calculateHash(data);

    std::atomic<int> described{0};
    std::atomic<int> failed{0};
    std::atomic<int> wrong{0};
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    for (int i = 0; i < 24; ++i) {
        // Every third one gets bytes that are no effect, and one of those is made from a path.
        InfoLoader* loader = i % 6 == 5 ? new InfoLoader(QString::fromStdString((folder.path() / "none.vzv").string()))
                             : i % 3 == 2 ? new InfoLoader(QByteArray("no effect"))
                                          : new InfoLoader(data);
        loader->setAutoDelete(true);
        loader->setCallback([&](core::video::effects::Info const& info) {
            if (info.hash != expected || info.data != data)
                ++wrong;
            ++described;
        });
        loader->setFailCallback([&](QString const&) { ++failed; });
        pool.start(loader);
    }
    pool.waitForDone();
    EXPECT_EQ(described.load(), 16);
    EXPECT_EQ(failed.load(), 8);
    EXPECT_EQ(wrong.load(), 0);
}

#ifndef VZ_TSAN
// The catalogue's worker and the effect factories describe and write packages at the same time. Not a
// ThreadSanitizer case: Qt's smooth image scaling hands work to its own thread pool and its date conversions take
// the C library's time-zone lock, both out of the sanitizer's sight, so it would only report Qt's internals.
TEST(EffectsConcurrency, PackagesDescribedAndWrittenOnSeveralThreads)
{
    test_support::TempFolder folder;
    vzv2::EffectCreator::MetaInformation meta;
    meta.type = EngineType::Object;
    meta.category = Objects;
    meta.subcategory = QStringLiteral("Speech Bubbles");
    meta.name = QStringLiteral("Bubble");
    meta.image = QImage(40, 30, QImage::Format_ARGB32);
    meta.image.fill(Qt::yellow);
    auto const source = QString::fromStdString((folder.path() / "bubble.vzv").string());
    ASSERT_TRUE(vzv2::EffectCreator(meta).save(source));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray const bytes = file.readAll();
    auto const expected = calculateHash(bytes);

    std::atomic<int> failures{0};
    runTogether(4, [&](int index) {
        for (int round = 0; round < 5; ++round) {
            try {
                auto const info = generateInfoFromData(bytes);
                if (info.hash != expected || info.category != SpeechBubbles || info.defaultThumbnail.isNull())
                    ++failures;
                auto const group =
                    QString::fromStdString((folder.path() / ("group" + std::to_string(index) + ".vzv")).string());
                GroupEffectFile::CreationInfo creation{QStringLiteral("G"), QStringLiteral("A"), QDate(2021, 4, 7)};
                if (!GroupEffectFile::createEffectFileForImport({{expected, QByteArray::number(round)}}, creation,
                                                                group, info.defaultThumbnail))
                    ++failures;
                auto const members = GroupEffectFile::extractFromEffectData(group);
                if (members.size() != 1 || members[0].hash != expected ||
                    members[0].config != QByteArray::number(round))
                    ++failures;
            } catch (std::exception const&) {
                ++failures;
            }
        }
    });
    EXPECT_EQ(failures.load(), 0);
}
#endif

} // namespace
