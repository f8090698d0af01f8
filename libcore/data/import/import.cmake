# The import into the running engine: a preset replaces one box, a project every box, the microphones and the
# audio playlist; packed media missing here are written out on the way.
vz_add_library(vz_data_import
    SOURCES import/import_manager.h import/import_manager.cpp
    PUBLIC Qt5::Core
    PRIVATE vz_info_records vz_video_core vz_box_collection vz_box vz_layer vz_objects vz_text vz_time
            vz_paint_overlay vz_blur vz_lower_third vz_effects_explorer vz_effects_instantiator vz_effects_stack
            vz_audio_core vz_audio_microphones vz_audio_player vz_camera_hub vz_settings vz_source_info vz_player
            vz_playlist vz_chromakey vz_chromakey_hsl vz_chromakey_yuv_ellipsoid vz_portrait_matting
            vz_virtual_background vz_transition vz_data_storing vz_metrics vz_misc vz_log)
# The packed-media extractor is a library of its own; without it yet, the tests bring a stand-in.
if(TARGET vz_data_media)
    target_link_libraries(vz_data_import PUBLIC vz_data_media)
endif()
