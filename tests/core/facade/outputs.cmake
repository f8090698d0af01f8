# The outputs facade on a real engine root: recordings into the test's folder, broadcasts to a local nginx-rtmp, the
# NDI output over the program's own runtime inside the program's private network namespace, snapshots.
vz_add_test(facade_outputs_test
    SOURCES outputs_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video_recorder vz_broadcast_manager vz_rtmp
         vz_ndi vz_snapshotter vz_settings vz_video_core vz_test_support Qt5::Core Qt5::Gui Qt5::Network Qt5::Test
    DEPENDS vezmora-ndi vz_ndi_peer
    DEFINES VZ_NDI_PEER_PROGRAM="$<TARGET_FILE:vz_ndi_peer>")
