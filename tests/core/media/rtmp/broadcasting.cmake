# The broadcaster against nginx's RTMP module, read back from its recordings by ffprobe and ffmpeg.
vz_add_test(rtmp_broadcaster_test LOCK media-pace CONCURRENCY TIMEOUT 120
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/broadcaster_test.cpp ${CMAKE_CURRENT_LIST_DIR}/pattern_feed.h
    LIBS vz_broadcasting vz_rtmp vz_sample_sender vz_settings vz_media vz_log vz_test_support
         Qt5::Core Qt5::Gui)
# The manager of a real engine root, against nginx and a proxy that can stop reading.
vz_add_test(rtmp_broadcast_manager_test LOCK media-pace TIMEOUT 150
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/broadcast_manager_test.cpp
    LIBS vz_broadcast_manager vz_core_root vz_virtual_device vz_core_video_driver vz_video_core vz_settings vz_media
         vz_log vz_test_support Qt5::Core Qt5::Gui Qt5::Test)
# The streaming services' wrappers of the engine root's manager, against the web API and push stand-ins and nginx.
find_package(Qt5 5.15 REQUIRED COMPONENTS WebSockets)
vz_add_test(rtmp_service_wrapper_test LOCK media-pace MOC TIMEOUT 120
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/rtmp_service_logic_wrapper_test.cpp
            ${PROJECT_SOURCE_DIR}/tests/libcore/network/web/service/service_fixture.h
    LIBS vz_broadcast_manager vz_web_service vz_core_root vz_virtual_device vz_core_video_driver vz_video_core vz_video
         vz_settings vz_web_api vz_web_notification vz_misc vz_media vz_log vz_test_support Qt5::Gui Qt5::Network
         Qt5::Test)
