# The painters whose frames follow a fixed rule: their frame lists, their pictures of real package titles, and
# their frames rebuilt while a video thread draws them.
vz_add_test(video_titles_key_frame_test SOURCES key_frame_fixture.h key_frame_lists_test.cpp key_frame_painters_test.cpp
    turned_frames_test.cpp
    LIBS vz_title_painters vz_title_package vz_resources_fonts vz_log)
vz_add_test(video_titles_key_frame_threads_test CONCURRENCY SOURCES key_frame_fixture.h key_frame_threads_test.cpp
    LIBS vz_title_painters vz_title_package vz_resources_fonts vz_log)
