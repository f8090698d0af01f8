vz_add_library(vz_api_application_commands
    SOURCES commands/application_commands.h commands/application_commands.cpp
    PUBLIC vz_api_model
    PRIVATE Qt5::Gui vz_video_core vz_box_collection vz_box vz_transition vz_settings vz_web_api vz_camera_hub vz_misc
            vz_log)
