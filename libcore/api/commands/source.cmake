vz_add_library(vz_api_source_commands
    SOURCES commands/source_commands.h commands/source_commands.cpp
    PUBLIC vz_api_model Qt5::Gui
    PRIVATE vz_video_core vz_box_collection vz_box vz_layer vz_player vz_playlist vz_source_info vz_settings vz_camera_hub
            vz_misc vz_log)
