vz_add_library(vz_api_manager
    SOURCES manager.h manager.cpp
    PUBLIC Qt5::Core
    PRIVATE Qt5::Network vz_api_model vz_api_processor vz_api_parser vz_api_server vz_api_notificator vz_settings
            vz_video_core PkgConfig::VZ_JSONCPP)
