vz_add_test(encoder_settings_test
    SOURCES encoder_settings_test.cpp
    LIBS vz_settings Qt5::Test)
vz_add_test(recordings_settings_test
    SOURCES recordings_settings_test.cpp
    LIBS vz_settings vz_feature vz_misc Qt5::Test)
vz_add_test(rtmp_settings_test
    SOURCES rtmp_settings_test.cpp
    LIBS vz_settings vz_log Qt5::Test)
