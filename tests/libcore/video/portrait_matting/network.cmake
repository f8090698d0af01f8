# The matting weights and their decoder, checked against openssl and against the weight trees numpy writes
# (tests/support/matting_weights.py, python3-numpy).
vz_add_test(video_portrait_matting_weights_test SOURCES weights_test.cpp decoder_test.cpp data_source_test.cpp
    LIBS vz_portrait_matting vz_matting_weights_key vz_misc vz_test_support)
# The network on OpenCV's DNN module against the numpy network of the same weight trees, its stages' sizes and the
# trees it refuses.
include_directories(SYSTEM ${VZ_OPENCV_DNN_INCLUDE_DIR})
vz_add_test(video_portrait_matting_network_test SOURCES network_test.cpp
    LIBS vz_portrait_matting vz_matting_weights_key vz_misc vz_test_support)
