vz_add_test(general_settings_test
    SOURCES general_settings_test.cpp
    LIBS vz_settings vz_log vz_misc vz_feature Qt5::Test)
vz_add_test(general_device_preferences_test
    SOURCES general_device_preferences_test.cpp
    LIBS vz_settings Qt5::Core)
vz_add_test(general_concurrency_test CONCURRENCY
    SOURCES general_concurrency_test.cpp
    LIBS vz_settings Qt5::Core)
