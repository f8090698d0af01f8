# The service facade: the account, the push service's pages and the version checks of a real engine root, the
# update service played by a Python peer on 127.0.0.1.
vz_add_test(service_facade_test
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/service_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_web_api vz_web_notification
        vz_update_checker vz_settings vz_misc vz_log vz_test_support Qt5::Gui Qt5::Test)
