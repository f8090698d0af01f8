/*
 * Lets several threads read one preset package at the same time and checks that every thread ends
 * up with the full expected record. The main thread writes the package before any thread starts,
 * and it looks at the results after joining them all. The threads share the results and failures
 * vectors, but each writes solely to the element with its own number, so no lock is needed.
 */
#include "libcore/data/import/deserializer.h"
#include "libcore/info/records.h"
#include "libcore/video/source/info/blank_info.h"

#include "tests/libcore/data/import/reader_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace reader_concurrency_test {

// The template scan reads on its worker thread while the user imports on the UI thread: reads of one package at
// the same time share nothing but the package file and give the same records.
TEST(ReaderConcurrency, SimultaneousReadsOfOnePackage)
{
    test_support::TempFolder folder;
    QString const file = QString::fromStdString(folder.str()) + "/shared.vzbox";
    reader_fixtures::writePackage(file, {{"files/p", reader_fixtures::pngBytes(16, 16, 0x336699ff)},
                                         {"preset.json", R"({"index": 4, "name": "Shared", "pip_mode": "global",
                    "draw_object": [{"draw_picture": "files/p"}],
                    "text_object": [{"font": "Roboto,12,-1,5,50,0,0,0,0,0", "text_color": "#ff102030"}],
                    "layers": [{"sources": [{"type": "blank", "config": {"color": "#a1b2c3"}},
                                            {"type": "blank", "config": {"color": "Black"}},
                                            {"type": "ipcam", "config": {"name": "Gate"}},
                                            {"type": "video_call", "config": {"id": 3}}]},
                               {"palette": {"brightness": 999}, "chromakey": {"algorithm": {"name": "hsl",
                                "settings": {}}}}]})"},
                                         {"preview.png", reader_fixtures::pngBytes(8, 8, 0xffffffff)}});

    // Four threads with ten reads each make 40 reads of the same file, which gives them room to
    // overlap.
    constexpr int kThreads = 4;
    constexpr int kRounds = 10;
    // Sized before the threads start: no element is added later, so the storage does not move
    // while threads write to it.
    std::vector<core::info::PresetInfo> results(kThreads);
    // Counts in int elements, which are separate memory locations; the packed bits of a
    // std::vector<bool> could not be written from several threads without a lock.
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                core::info::PresetInfo preset;
                if (!core::data::loadPreset(file, preset))
                    ++failures[t];
                // The last round's record is the one kept, while failures are counted over all
                // rounds.
                results[t] = std::move(preset);
            }
        });
    // Joining makes the threads' writes visible here; the checks below must not run before it.
    for (std::thread& thread : threads)
        thread.join();

    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(failures[t], 0);
        core::info::PresetInfo const& preset = results[t];
        EXPECT_EQ(preset.index, 4);
        EXPECT_EQ(preset.name, "Shared");
        EXPECT_EQ(preset.preview.size(), QSize(8, 8));
        ASSERT_EQ(preset.objects.draws.size(), 1u);
        EXPECT_EQ(preset.objects.draws[0].picture.size(), QSize(16, 16));
        ASSERT_EQ(preset.layers.size(), 2u);
        ASSERT_EQ(preset.layers[0].sources.size(), 4u);
        // The static_cast relies on the first source of the first layer being written as "blank"
        // above.
        auto const& blank = static_cast<core::video::source::info::BlankInfo const&>(*preset.layers[0].sources[0].info);
        EXPECT_EQ(blank.color(), QColor(0xa1, 0xb2, 0xc3));
        // The package says 999, which is brought down to 255.
        EXPECT_EQ(preset.layers[1].palette.brightness, 255);
        EXPECT_NE(preset.layers[1].chromakey.algorithm, nullptr);
    }
}

} // namespace reader_concurrency_test
