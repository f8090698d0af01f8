# The trails of stamp copies the stamp tool leaves.
vz_add_library(vz_paint_stamp_strokes
    SOURCES stamp_stroke.h stamp_stroke.cpp
    PUBLIC vz_paint_commands Qt5::Core Qt5::Gui
    PRIVATE Qt5::Svg vz_misc)
