#pragma once

// The titles the key-frame tests animate: the program's own designs, written into a package by the program's
// package script and read back by the package reader, so the frames start from a real package's record.

#include "libcore/video/titles/loader.h"
#include "libcore/video/titles/records.h"

#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>

namespace key_frame_fixture {

// The program's Roboto faces the designs name, from the fonts' resources.
inline void registerDesignFonts()
{
    static bool const registered = [] {
        for (char const* face : {"Regular", "Medium", "Italic"})
            QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Roboto/Roboto-%1.ttf").arg(face));
        return true;
    }();
    (void)registered;
}

// The title of a design ("classic", "ribbon", "slide") with texts of its own and the given type and id.
inline core::video::lower_third::MetaInfo designTitle(QString const& design,
                                                      core::video::lower_third::AnimationType type, int id = 7,
                                                      core::video::lower_third::AnimationFiles* frames = nullptr)
{
    registerDesignFonts();
    // Each design's package is written and read once per process: the tests change only their copies of it.
    struct Read
    {
        bool loaded = false;
        core::video::lower_third::MetaInfo title;
        core::video::lower_third::AnimationFiles frames;
    };
    static std::map<QString, Read> read;
    auto known = read.find(design);
    if (known == read.end()) {
        QString const source = qEnvironmentVariable("VZ_SOURCE_DIR");
        test_support::TempFolder folder;
        QString const package =
            QString::fromStdString(folder.str()) + QLatin1Char('/') + design + QStringLiteral(".vzlt2");
        test_support::runProgram(QStringLiteral("/usr/bin/python3"),
                                 {source + QStringLiteral("/resources/titles/make_title_package.py"), package,
                                  QStringLiteral("--from-dir"),
                                  source + QStringLiteral("/resources/titles/") + design});
        core::video::lower_third::Loader loader(nullptr, false);
        Read fresh;
        fresh.loaded = loader.load(package);
        fresh.title = loader.getMetaInfo();
        fresh.frames = loader.getAnimationSvgFiles();
        known = read.emplace(design, std::move(fresh)).first;
    }
    EXPECT_TRUE(known->second.loaded) << design.toStdString();
    core::video::lower_third::MetaInfo title = known->second.title;
    if (frames)
        *frames = known->second.frames;
    title.id = id;
    title.animationType = type;
    title.enabled = true;
    title.title.text = QStringLiteral("Morning news");
    title.subtitle.text = QStringLiteral("Live from the studio");
    return title;
}

} // namespace key_frame_fixture
