# Title packages: reading and writing ".vzlt2" files, the installed-font check their readers share, and the
# thumbnails of the titles panel.
vz_add_library(vz_title_package
    SOURCES loader.h loader.cpp saver.h saver.cpp font_family_checker.h font_family_checker.cpp
        thumbnail_creator.h thumbnail_creator.cpp
    PUBLIC vz_title_records Qt5::Gui Qt5::Svg
    PRIVATE vz_title_drawing vz_misc vz_log)
