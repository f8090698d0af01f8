vz_add_library(vz_api_layer_commands
    SOURCES commands/layer_commands.h commands/layer_commands.cpp
    PUBLIC vz_api_model
    PRIVATE vz_video_core vz_box_collection vz_box vz_layer vz_player vz_playlist vz_misc vz_log)
