vz_add_library(vz_effects_stack
    SOURCES stack.h stack.cpp video_box_effect_context.h video_box_effect_context.cpp
    PUBLIC vz_data_storing vz_mouse vz_effects_face Qt5::Core Qt5::Gui)
