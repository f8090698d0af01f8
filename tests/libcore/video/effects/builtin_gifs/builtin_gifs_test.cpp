/*
 * Checks the built-in GIF effects from the packed file to the drawn frame. The fixture copies the
 * pack named by VZ_GIF_EFFECT_PACK into a fresh profile and then starts the explorer; its tests
 * look at the catalogue, at a restart and at effects drawn on a stack. The package tests need no
 * profile: one opens the pack directly, the other runs the script named by VZ_GIF_EFFECT_SCRIPT
 * and compares its bytes with the pack. Both variables have to be set in the environment.
 */
#include "libcore/misc/storage_location.h"
#include "libcore/misc/zip_reader.h"
#include "libcore/video/effects/info_loader.h"
#include "libcore/video/effects/stack.h"

#include "tests/libcore/video/effects/stack/stack_fixture.h"
#include "tests/support/test_main.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

VZ_USE_TEST_MAIN(gui_application);

namespace builtin_gifs_test {

using core::video::effects::EffectHash;
using core::video::effects::Gifs;

// Keep the names in sorted order: the package test sorts the pack's member names and compares them
// with this list position by position.
QStringList const effectNames{"Confetti", "Hearts", "Snow", "Sparkles", "Stars"};

QString builtPack()
{
    return qEnvironmentVariable("VZ_GIF_EFFECT_PACK");
}

QByteArray bytesOf(QString const& path)
{
    QFile file(path);
    // A file that can't be opened gives the same empty result as an empty file, so a caller that
    // compares bytes has to check first that one side has content, as the script test does.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Pixels of the frame that differ from its ground.
int changedPixels(QImage const& image)
{
    int changed = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            changed += stack_fixture::near(image.pixelColor(x, y), stack_fixture::ground, 8) ? 0 : 1;
    return changed;
}

// A fresh profile whose effect pack folder holds what the program copies there from the build's shared data.
class BuiltInGifs : public stack_fixture::StackTest
{
protected:
    void SetUp() override
    {
        // CatalogueTest's SetUp is called by name, so a SetUp added to StackTest would not run
        // here. The pack has to be in its folder before startSettled(), or the explorer would
        // start without it.
        explorer_test::CatalogueTest::SetUp();
        ASSERT_TRUE(QFileInfo::exists(builtPack())) << builtPack().toStdString();
        ASSERT_TRUE(QDir().mkpath(packFolder()));
        // QFile::copy refuses to overwrite, so this also fails if the folder already holds a
        // gifs.vzep.
        ASSERT_TRUE(QFile::copy(builtPack(), packFolder() + QStringLiteral("gifs.vzep")));
        explorer = startSettled();
    }

    // The catalogue's effects by name.
    std::map<QString, core::video::effects::Info> byName() const
    {
        // Two effects of the same name leave one entry, the later one in the order of allInfos(),
        // so the map's size counts distinct names.
        std::map<QString, core::video::effects::Info> found;
        for (auto const& info : explorer->allInfos(true))
            found[info.name] = info;
        return found;
    }
};

TEST_F(BuiltInGifs, AFreshProfileListsEachInTheGifsPackWithAPreviewThatDecodes)
{
    int const gifsPack = explorer->packOfCategory(Gifs);
    ASSERT_GE(gifsPack, 0);
    // The built-in pack goes into the catalogue's own GIFS pack, not into one of its own beside it.
    int gifsPacks = 0;
    for (auto const& pack : explorer->effectPackInfos())
        gifsPacks += pack.categoryType == Gifs ? 1 : 0;
    EXPECT_EQ(gifsPacks, 1);

    auto const found = byName();
    // The equal size together with the lookup of each name below proves that the catalogue holds
    // these names and no others.
    ASSERT_EQ(found.size(), std::size_t(effectNames.size()));
    for (QString const& name : effectNames) {
        SCOPED_TRACE(name.toStdString());
        auto const info = found.find(name);
        ASSERT_NE(info, found.end());
        EXPECT_EQ(info->second.effectPackId, gifsPack);
        EXPECT_EQ(info->second.category, Gifs);
        EXPECT_EQ(info->second.authors, QStringLiteral("Vezmora"));
        QImage const preview = info->second.defaultThumbnail;
        ASSERT_FALSE(preview.isNull());
        EXPECT_EQ(preview.size(), QSize(320, 240));
        // Something is drawn on the transparent ground.
        int opaque = 0;
        // Only fully opaque pixels count. The preview has 320 x 240 = 76800 pixels, so the bound
        // of 200 merely rules out a picture that is empty or nearly so.
        for (int y = 0; y < preview.height(); ++y)
            for (int x = 0; x < preview.width(); ++x)
                opaque += qAlpha(preview.pixel(x, y)) == 255 ? 1 : 0;
        EXPECT_GT(opaque, 200);
        EXPECT_TRUE(QFileInfo::exists(explorer->effectPath(info->second.hash)));
    }
}

TEST_F(BuiltInGifs, ASecondStartAddsNothingAgain)
{
    auto const first = explorer->allEffects();
    stop();
    explorer = startSettled();
    auto second = explorer->allEffects();
    // Both lists are sorted because the order of listing may differ between starts; an effect
    // added twice would still show as a longer second list.
    auto sorted = first;
    std::sort(sorted.begin(), sorted.end());
    std::sort(second.begin(), second.end());
    EXPECT_EQ(second, sorted);
}

TEST_F(BuiltInGifs, EachDrawnOnAStackShowsOnTheFrameAndMovesFromFrameToFrame)
{
    auto const found = byName();
    for (QString const& name : effectNames) {
        SCOPED_TRACE(name.toStdString());
        auto const info = found.find(name);
        ASSERT_NE(info, found.end());
        // A new stack for each name keeps the effects drawn earlier out of the pixel counts.
        auto stack = boundStack();
        stack->pushBack(info->second.hash);
        ASSERT_TRUE(stack_fixture::arrived(*stack, 1));
        QImage first = stack_fixture::frame(320);
        stack->draw(&first, nullptr);
        EXPECT_GT(changedPixels(first), 100);
        // The animation runs on its own clock: a later frame shows another picture.
        QImage later;
        // Each try draws on a new ground frame, so nothing left from an earlier try can make the
        // pictures differ. The variable lives outside the lambda, which keeps the frame that ended
        // the wait for the count below.
        bool const moved = test_support::eventuallyRunningEvents(
            [&] {
                later = stack_fixture::frame(320);
                stack->draw(&later, nullptr);
                return later != first;
            },
            5000);
        EXPECT_TRUE(moved);
        EXPECT_GT(changedPixels(later), 100);
    }
}

// Each package of the pack, read from a file as the program reads an effect file, and its picture decoded whole.
TEST(BuiltInGifPackages, EachIsAnAnimatedGifEffectTheProgramReads)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    core::misc::ZipReader pack(builtPack());
    QStringList const members = pack.fileNames(QRegExp(QStringLiteral(".+\\.vzv")));
    QStringList expected;
    for (QString const& name : effectNames)
        expected << name + QStringLiteral(".vzv");
    QStringList sorted = members;
    sorted.sort();
    ASSERT_EQ(sorted, expected);
    for (QString const& member : members) {
        SCOPED_TRACE(member.toStdString());
        QByteArray const bytes = pack.unzipFile(member);
        QString const path = dir.filePath(member);
        {
            // The file closes at the end of this scope, which flushes its buffer; only then can
            // generateInfoFromFile() find all the bytes under the path.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(bytes), bytes.size());
        }
        auto const info = core::video::effects::generateInfoFromFile(path);
        EXPECT_EQ(info.name + QStringLiteral(".vzv"), member);
        EXPECT_EQ(info.category, Gifs);
        EXPECT_EQ(info.format, QStringLiteral("vzv"));
        EXPECT_FALSE(info.defaultThumbnail.isNull());

        core::misc::ZipReader package(bytes);
        QStringList const pictures = package.fileNames(QRegExp(QStringLiteral("images/main/.+")));
        ASSERT_EQ(pictures.size(), 1);
        // QBuffer works on this array through a pointer, so the array can't be const and has to
        // outlive both the buffer and the reader.
        QByteArray picture = package.unzipFile(pictures.front());
        EXPECT_LT(picture.size(), 60 * 1024);
        QBuffer buffer(&picture);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        QImageReader reader(&buffer, "gif");
        EXPECT_TRUE(reader.supportsAnimation());
        // Qt reports a GIF that repeats without end as -1.
        EXPECT_EQ(reader.loopCount(), -1);
        int frames = 0;
        // read() gives a null image at the end of the animation but also on an error, so the loop
        // alone can't tell them apart; the frame count does, and the message carries the reader's
        // error.
        for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read()) {
            EXPECT_EQ(frame.size(), QSize(128, 128));
            EXPECT_TRUE(frame.hasAlphaChannel());
            ++frames;
        }
        EXPECT_EQ(frames, 12) << reader.errorString().toStdString();
    }
}

// The build runs the script once; two more runs write the same bytes as the build did.
TEST(BuiltInGifPackages, TheScriptWritesTheSameBytesEachRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray const built = bytesOf(builtPack());
    ASSERT_FALSE(built.isEmpty());
    for (char const* name : {"one/gifs.vzep", "two/gifs.vzep"}) {
        // Neither "one" nor "two" exists in the new directory, so the script has to create the
        // folder of its output as well.
        QString const out = dir.filePath(QString::fromLatin1(name));
        QProcess script;
        script.start(QStringLiteral("/usr/bin/python3"), {qEnvironmentVariable("VZ_GIF_EFFECT_SCRIPT"), out});
        // waitForFinished() also returns false when the interpreter can't be started, not just
        // after the 30 seconds.
        ASSERT_TRUE(script.waitForFinished(30000)) << name;
        EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
        // The arrays are compared inside EXPECT_TRUE so that a failure prints the name and not the
        // bytes of two whole packs.
        EXPECT_TRUE(bytesOf(out) == built) << name;
    }
}

} // namespace builtin_gifs_test
