#include "libcore/misc/zip_reader.h"
#include "libcore/misc/zip_writer.h"

#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using core::misc::ZipReader;

// One reader, several threads: each reads every entry, by name into memory and through a device, in an order of its
// own, so that libzip's one archive is asked for interleaved chunks of different entries all the time.
TEST(ZipReaderConcurrency, ThreadsReadOneArchiveTogether)
{
    test_support::TempFolder temp;
    QString const path = QString::fromStdString(temp.str()) + QStringLiteral("/shared.zip");
    std::vector<QByteArray> contents;
    {
        core::misc::ZipWriter writer(path);
        for (int i = 0; i < 12; ++i) {
            // Stored and deflated, each large enough to take several chunks.
            writer.setCompressionEnabled(i % 2 == 0);
            contents.push_back(i % 3 == 0 ? test_support::randomBytes(300000)
                                          : QByteArray("entry ").append(QByteArray::number(i)).repeated(40000));
            ASSERT_TRUE(writer.addEntry(QStringLiteral("e%1").arg(i), contents.back()));
        }
        ASSERT_TRUE(writer.closeZip());
    }

    for (bool fromFile : {true, false}) {
        SCOPED_TRACE(fromFile ? "from the file" : "from bytes");
        std::unique_ptr<ZipReader> const reader =
            fromFile ? std::make_unique<ZipReader>(path) : std::make_unique<ZipReader>(test_support::readFile(path));
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&, t] {
                for (int round = 0; round < 3; ++round) {
                    for (int n = 0; n < int(contents.size()); ++n) {
                        int const i = (n * 5 + t * 7 + round) % int(contents.size());
                        if (reader->unzipFile(QStringLiteral("e%1").arg(i)) != contents[size_t(i)])
                            ++wrong;
                        QBuffer out;
                        out.open(QIODevice::WriteOnly);
                        if (!reader->extractTo(unsigned(i), out).ok() || out.data() != contents[size_t(i)])
                            ++wrong;
                    }
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(wrong.load(), 0);
    }
}

} // namespace
