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
    QString const source = qEnvironmentVariable("VZ_SOURCE_DIR");
    test_support::TempFolder folder;
    QString const package = QString::fromStdString(folder.str()) + QLatin1Char('/') + design + QStringLiteral(".vzlt2");
    test_support::runProgram(QStringLiteral("/usr/bin/python3"),
                             {source + QStringLiteral("/resources/titles/make_title_package.py"), package,
                              QStringLiteral("--from-dir"), source + QStringLiteral("/resources/titles/") + design});
    core::video::lower_third::Loader loader(nullptr, false);
    bool const loaded = loader.load(package);
    EXPECT_TRUE(loaded) << design.toStdString();
    core::video::lower_third::MetaInfo title = loader.getMetaInfo();
    if (frames)
        *frames = loader.getAnimationSvgFiles();
    title.id = id;
    title.animationType = type;
    title.enabled = true;
    title.title.text = QStringLiteral("Morning news");
    title.subtitle.text = QStringLiteral("Live from the studio");
    return title;
}

} // namespace key_frame_fixture
