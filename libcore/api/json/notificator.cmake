# The notifications of the remote-control API: presets snapshots on every engine change and the sign-in state.
vz_add_library(vz_api_notificator
    SOURCES json/notificator.h json/notificator.cpp
    PUBLIC Qt5::Core
    PRIVATE PkgConfig::VZ_JSONCPP vz_video_core vz_box_collection vz_box vz_layer vz_player
            vz_playlist vz_source_info vz_pip vz_web_api vz_log)
# The source names and configs come from the answer writer's library.
if(TARGET vz_api_parser)
    target_link_libraries(vz_api_notificator PRIVATE vz_api_parser)
endif()
