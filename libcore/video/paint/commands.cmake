# The commands the drawing of a box is changed through, with their undo, and the smoothing of pen strokes.
vz_add_library(vz_paint_commands
    SOURCES commands.h commands.cpp stroke_smoothing.h stroke_smoothing.cpp
    PUBLIC Qt5::Core Qt5::Gui
    PRIVATE vz_metrics)
