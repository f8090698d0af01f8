vz_add_library(vz_api_preset_commands
    SOURCES commands/preset_commands.h commands/preset_commands.cpp
    PUBLIC vz_api_model
    PRIVATE vz_video_core vz_box_collection vz_box vz_layer vz_player vz_playlist vz_source_info vz_misc vz_log)
