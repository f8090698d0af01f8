# What the effects of a box draw with: the face of the frame and the drawing thread's context.
vz_add_library(vz_effects_context
    SOURCES video_box_effect_context.h video_box_effect_context.cpp
    PUBLIC vz_effects_face Qt5::Core Qt5::Gui)

# The effect stack of a box: its ordered, stored effects built in the background and drawn into every frame, the
# pointer on them in the preview, and the stack saved as a group effect.
vz_add_library(vz_effects_stack
    SOURCES i_stack.h stack.h stack.cpp
    PUBLIC vz_effects_model vz_effects_context vz_data_storing vz_mouse Qt5::Core Qt5::Gui
    PRIVATE vz_effects_instantiator vz_effects_explorer vz_effects_resolver vz_effects_files vz_effects_groups vz_metrics
            vz_video vz_misc vz_log)
