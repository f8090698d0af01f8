vz_add_test(video_settings_test
    SOURCES video_settings_test.cpp
    LIBS vz_settings vz_video Qt5::Test)
vz_add_test(video_concurrency_test CONCURRENCY
    SOURCES video_concurrency_test.cpp
    LIBS vz_settings vz_video)
vz_add_test(snapshots_settings_test
    SOURCES snapshots_settings_test.cpp
    LIBS vz_settings vz_feature vz_misc Qt5::Test)
