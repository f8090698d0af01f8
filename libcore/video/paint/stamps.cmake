# The stamp library of the drawing tools and the user's pen presets.
vz_add_library(vz_paint_stamps
    SOURCES stamp_settings.h stamp_manager.h stamp_manager.cpp pen_settings.h brush_manager.h brush_manager.cpp
    PUBLIC vz_data_storing Qt5::Core Qt5::Gui
    PRIVATE vz_misc)
