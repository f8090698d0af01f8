vz_add_test(general_settings_test
    SOURCES general_settings_test.cpp
    LIBS vz_settings vz_log vz_misc vz_feature Qt5::Test)
vz_add_test(general_device_preferences_test
    SOURCES general_device_preferences_test.cpp
    LIBS vz_settings Qt5::Core)
vz_add_test(general_concurrency_test CONCURRENCY
    SOURCES general_concurrency_test.cpp
    LIBS vz_settings Qt5::Core)
vz_add_test(native_settings_lock_test
    SOURCES native_settings_lock_test.cpp native_settings.h
    LIBS vz_settings vz_log vz_misc vz_feature Qt5::Core)
