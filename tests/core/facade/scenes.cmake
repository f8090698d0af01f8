# The scenes' facade on a real engine root: its commands reach the box collection, its signals carry the
# collection's changes, and identities that name no scene are refused.
vz_add_test(core_facade_scenes_test TIMEOUT 90
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scenes_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video_core vz_box_collection vz_box
         vz_transition vz_settings vz_feature vz_misc vz_log vz_test_support Qt5::Core Qt5::Gui Qt5::Test)
