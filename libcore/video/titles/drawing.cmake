# The drawing of one title image (background, texts in fitted fonts) and the process-wide cache of fitted fonts.
vz_add_library(vz_title_drawing
    SOURCES title_drawing.cpp title_drawing_p.h
    PUBLIC vz_title_records Qt5::Svg
    PRIVATE vz_text_drawing vz_log vz_misc)
