# The settings facade on a real engine root: the resolution and frame rate reach the video core and the store, refused
# values change nothing, and changes made anywhere reach its signals as plain values.
vz_add_test(facade_settings_test
    SOURCES settings_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video vz_settings vz_misc vz_test_support
         Qt5::Gui Qt5::Test)
