# The dial: the skinned time text of a clock, timer or stopwatch, placed, resized and persisted.
vz_add_library(vz_time_dial
    SOURCES dial.h dial.cpp
    PUBLIC vz_time_skins vz_data_storing vz_mouse Qt5::Core Qt5::Gui
    PRIVATE vz_metrics vz_misc)
