# Audio, desktop-capture and remote-control settings.
vz_add_test(audio_settings_test
    SOURCES audio_settings_test.cpp
    LIBS vz_settings vz_audio_devices Qt5::Test)
vz_add_test(desktop_settings_test
    SOURCES desktop_settings_test.cpp
    LIBS vz_settings Qt5::Test)
vz_add_test(desktop_cursor_capture_concurrency_test
    SOURCES desktop_cursor_capture_concurrency_test.cpp
    LIBS vz_settings Qt5::Test
    CONCURRENCY)
vz_add_test(remote_control_api_test
    SOURCES remote_control_api_test.cpp
    # The test checks the default hashed key against the key the build was configured with, read from the build's
    # header (vz_settings_build_values), as a credential is kept out of the test's environment.
    LIBS vz_settings vz_settings_build_values Qt5::Test)
