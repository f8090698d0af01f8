// How unpacking a ZIP archive scales with its number of entries: builds archives of 1,000 and 50,000 small entries
// with ZipWriter and times, per entry, reading every entry by name into memory through ZipReader and extracting every
// entry into a file of its own as the files downloader does. Linear cost shows as the same time per entry for both
// sizes. As a baseline, QZipReader::fileData(name), which the reader used before, at 1,000 and 10,000 entries.
//
//     vz_zip_bench [repetitions, default 3]

#include "libcore/misc/zip_reader.h"
#include "libcore/misc/zip_writer.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtGui/private/qzipreader_p.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

QString entryName(int i)
{
    return QStringLiteral("effects/part-%1/data.json").arg(i, 6, 10, QLatin1Char('0'));
}

QByteArray entryContents(int i)
{
    return QByteArray("{\"index\": ") + QByteArray::number(i) + QByteArray(", \"text\": \"") +
           QByteArray("some words ").repeated(8) + "\"}\n";
}

void build(QString const& path, int count)
{
    core::misc::ZipWriter writer(path);
    writer.setCompressionEnabled(true);
    for (int i = 0; i < count; ++i)
        writer.addEntry(entryName(i), entryContents(i));
    writer.closeZip();
}

// The best of the repetitions, in microseconds per entry.
double bestPerEntry(int repetitions, int count, std::function<void()> const& work)
{
    double best = 1e300;
    for (int r = 0; r < repetitions; ++r) {
        auto const start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count);
    }
    return best;
}

[[noreturn]] void fail(char const* what)
{
    std::fprintf(stderr, "vz_zip_bench: %s\n", what);
    std::exit(1);
}

} // namespace

int main(int argc, char** argv)
{
    int const repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir folder;
    if (!folder.isValid())
        fail("no temporary folder");

    std::printf("%-44s %10s %14s\n", "work", "entries", "us per entry");
    double readSmall = 0;
    double extractSmall = 0;
    for (int const count : {1000, 50000}) {
        QString const archive = folder.filePath(QStringLiteral("bench-%1.zip").arg(count));
        build(archive, count);

        double const read = bestPerEntry(repetitions, count, [&] {
            core::misc::ZipReader reader(archive);
            if (reader.fileCount() != count)
                fail("entries missing");
            for (int i = 0; i < count; ++i) {
                if (reader.unzipFile(entryName(i)).size() != entryContents(i).size())
                    fail("an entry read wrong");
            }
        });
        double const extract = bestPerEntry(repetitions, count, [&] {
            core::misc::ZipReader reader(archive);
            QString const out = folder.filePath(QStringLiteral("out"));
            for (int i = 0; i < count; ++i) {
                QFile file(out + QString::number(i));
                if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !reader.extractTo(unsigned(i), file).ok())
                    fail("an entry did not extract");
            }
            for (int i = 0; i < count; ++i)
                QFile::remove(out + QString::number(i));
        });
        std::printf("%-44s %10d %14.2f\n", "ZipReader: open, unzipFile(name) of each", count, read);
        std::printf("%-44s %10d %14.2f\n", "ZipReader: open, extractTo(file) of each", count, extract);
        if (count == 1000) {
            readSmall = read;
            extractSmall = extract;
        } else {
            std::printf("ratio of time per entry, 50,000 over 1,000: unzipFile %.2f, extractTo %.2f\n",
                        read / readSmall, extract / extractSmall);
        }
    }

    double baselineSmall = 0;
    for (int const count : {1000, 10000}) {
        QString const archive = folder.filePath(QStringLiteral("baseline-%1.zip").arg(count));
        build(archive, count);
        double const perEntry = bestPerEntry(1, count, [&] {
            QZipReader reader(archive);
            for (int i = 0; i < count; ++i) {
                if (reader.fileData(entryName(i)).isEmpty())
                    fail("baseline entry missing");
            }
        });
        std::printf("%-44s %10d %14.2f\n", "baseline: QZipReader::fileData(name) of each", count, perEntry);
        if (count == 1000)
            baselineSmall = perEntry;
        else
            std::printf("ratio of time per entry, 10,000 over 1,000: QZipReader %.2f\n", perEntry / baselineSmall);
    }
    return 0;
}
