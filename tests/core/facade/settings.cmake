# The settings facade on a real engine root: the resolution and frame rate reach the video core and the store, refused
# values change nothing, and changes made anywhere reach its signals as plain values. The General page's options:
# each reaches its group and reads back, start at login writes and removes the autostart entry in the test's own
# config folder, and a restart ends the event loop with the restart code. The system's Vulkan devices are
# lavapipe's alone.
vz_add_test(facade_settings_test
    SOURCES settings_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video vz_settings vz_misc vz_test_support
         Qt5::Gui Qt5::Test
    ENV VK_DRIVER_FILES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json
        VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json)
# The custom RTMP servers and the encoders' bit rates through the settings facade: stored entries keep their objects,
# a locked list takes nothing, and the encoder corrects and refuses as its settings do.
vz_add_test(facade_rtmp_settings_test
    SOURCES rtmp_servers_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video vz_settings vz_misc vz_test_support
         Qt5::Gui Qt5::Test)
