# The rectangles, ellipses and arrows of the drawing, editable until completed.
vz_add_library(vz_paint_shapes
    SOURCES shape.h shape.cpp
    PUBLIC vz_paint_commands Qt5::Core Qt5::Gui)
