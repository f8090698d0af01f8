# The movie back end and its file writer, with ffprobe and ffmpeg reading the movies back; the children of the
# crash and failure tests are disabled tests of the same program.
vz_add_test(core_media_recorder_movie_test LOCK media-pace CONCURRENCY
    SOURCES movie_recorder_test.cpp
    LIBS vz_movie_recorder vz_sample_sender vz_media vz_log vz_test_support Qt5::Core Qt5::Gui)

# The movie of the whole engine's sound and a frame feed on one clock, on a private sound server.
vz_add_test(core_media_recorder_sync_test LOCK media-pace
    SOURCES movie_sync_test.cpp beep_flash_recording.h
    LIBS vz_movie_recorder vz_audio_core vz_audio_driver vz_sample_sender vz_settings vz_media vz_log
         vz_test_support Qt5::Core Qt5::Gui)
