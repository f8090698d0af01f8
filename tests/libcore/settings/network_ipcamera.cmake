# The network proxy group and the IP camera list with its descriptor. The group tests have a start of their own:
# they start themselves again as later runs of the program (QCoreApplication for that).
vz_add_test(network_proxy_test
    SOURCES network_proxy_test.cpp
    # Compares what is stored with the cipher under the key this build was configured with, read from the build's
    # header (vz_settings_build_values), not from ENV: the test starts itself again as child processes, which would
    # all inherit the key.
    LIBS vz_settings vz_settings_build_values vz_misc vz_log Qt5::Network Qt5::Test)

vz_add_test(ip_camera_descriptor_test
    SOURCES ip_camera_descriptor_test.cpp
    LIBS vz_settings Qt5::Core)

vz_add_test(ip_camera_settings_test
    SOURCES ip_camera_settings_test.cpp
    LIBS vz_settings vz_misc Qt5::Core)
