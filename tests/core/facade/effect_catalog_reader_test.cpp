// The effect catalogue facade's thumbnail reader on pool threads: it holds nothing of the facade, reads beside other
// reads, and once its facade is destroyed answers null pictures, also to the reads that were running meanwhile.
#include "core/facade/effect_catalog.h"
#include "tests/core/facade/effect_catalog_fixture.h"
#include "tests/support/test_main.h"

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace effect_catalog_reader_test {

using core::facade::EffectCatalog;
using effect_catalog_fixture::CatalogFixture;
using effect_catalog_fixture::EffectHash;

class EffectCatalogReader : public CatalogFixture
{
};

TEST_F(EffectCatalogReader, ReadsOnPoolThreadsAnswerThePictureOrNull)
{
    EffectHash const hash = addPicture(QStringLiteral("Epsilon"));
    ASSERT_FALSE(hash.isZero());
    EffectCatalog::ThumbnailReader const reader = catalog.thumbnailReader();

    QList<QFuture<QImage>> reads;
    for (EffectHash const& asked : {hash, EffectHash(QByteArray(16, '\x5a')), EffectHash(), hash})
        reads << QtConcurrent::run(QThreadPool::globalInstance(), [reader, asked] { return reader(asked); });
    for (QFuture<QImage>& read : reads)
        read.waitForFinished();
    EXPECT_FALSE(reads.at(0).result().isNull());
    EXPECT_TRUE(reads.at(1).result().isNull()) << "an unknown hash";
    EXPECT_TRUE(reads.at(2).result().isNull()) << "the zero hash";
    EXPECT_EQ(reads.at(3).result(), reads.at(0).result());
}

// Readers keep reading while their facade is destroyed: each one's answers are pictures up to a point and null
// pictures from then on, and every read after the destructor returned is null.
TEST_F(EffectCatalogReader, AFacadeDestroyedDuringReadsClosesItsReaders)
{
    EffectHash const hash = addPicture(QStringLiteral("Zeta"));
    ASSERT_FALSE(hash.isZero());
    auto other = std::make_unique<EffectCatalog>(*root.root, facades.objects());
    EffectCatalog::ThumbnailReader const reader = other->thumbnailReader();

    int const threads = 4;
    int const readsEach = 25;
    std::atomic<int> pictures{0};
    std::atomic<bool> destroyed{false};
    std::atomic<int> lateNonNull{0};
    QList<QFuture<std::vector<bool>>> runs;
    for (int t = 0; t < threads; ++t)
        runs << QtConcurrent::run(QThreadPool::globalInstance(), [&, reader] {
            std::vector<bool> answered;
            for (int i = 0; i < readsEach; ++i) {
                bool const after = destroyed.load();
                bool const picture = !reader(hash).isNull();
                if (picture)
                    ++pictures;
                if (after && picture)
                    ++lateNonNull;
                answered.push_back(picture);
            }
            return answered;
        });
    while (pictures.load() == 0 && !runs.first().isFinished())
        QThread::yieldCurrentThread();
    other.reset();
    destroyed = true;
    for (QFuture<std::vector<bool>>& run : runs) {
        run.waitForFinished();
        std::vector<bool> const answered = run.result();
        auto const firstNull = std::find(answered.begin(), answered.end(), false);
        EXPECT_EQ(std::find(firstNull, answered.end(), true), answered.end()) << "no picture after a null one";
    }
    EXPECT_GT(pictures.load(), 0);
    EXPECT_EQ(lateNonNull.load(), 0);
    EXPECT_TRUE(reader(hash).isNull());
}

} // namespace effect_catalog_reader_test
