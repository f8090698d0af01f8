# The introspector: the live engine read into the description records.
vz_add_library(vz_introspector
    SOURCES introspector.h introspector.cpp
    PUBLIC vz_info_records Qt5::Core Qt5::Gui
    PRIVATE vz_video_core vz_box vz_box_collection vz_layer vz_player vz_playlist vz_transition
            vz_source_info vz_objects vz_text vz_time vz_paint_overlay vz_blur vz_effects_model vz_effects_stack
            vz_effects_instantiator vz_effects_explorer vz_chromakey vz_chromakey_hsl vz_chromakey_yuv_ellipsoid
            vz_portrait_matting vz_virtual_background vz_lower_third vz_audio_core vz_audio_player
            vz_audio_microphones vz_misc)
