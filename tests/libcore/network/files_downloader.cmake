# The network-files downloader against a local nginx: plain files, ZIP packages and every failure code.
vz_add_test(network_files_downloader_test
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/files_downloader_test.cpp
    LIBS vz_network vz_misc vz_test_support Qt5::Network Qt5::Test)

# Deleting and moving the downloader while its worker saves. Its QNetworkAccessManager brings threads of Qt
# Network, Qt D-Bus and GLib, none of them built with ThreadSanitizer; the shared suppression list leaves their
# reports out as it does Qt Core's.
vz_add_test(network_files_downloader_concurrency_test CONCURRENCY
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/files_downloader_concurrency_test.cpp
    LIBS vz_network vz_test_support Qt5::Network Qt5::Test)

# Hostile archives (tests/libcore/misc/hostile_zips.py) and endless or oversized bodies from the scripted server;
# each download runs in a child process of its own to measure its peak memory.
vz_add_test(network_files_downloader_limits_test TIMEOUT 120
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/files_downloader_limits_test.cpp
    LIBS vz_network vz_misc vz_log vz_test_support Qt5::Network Qt5::Test)

# Bodies of hundreds of MiB, whole, cut off, stalled or over the limit, from the scripted server and from
# cut_body_server.py; each download runs in a child process of its own to measure its peak memory.
vz_add_test(network_files_downloader_streaming_test TIMEOUT 60
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/files_downloader_streaming_test.cpp
    LIBS vz_network vz_log vz_test_support Qt5::Network Qt5::Test)
