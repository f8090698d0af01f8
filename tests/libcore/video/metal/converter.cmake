# The image converter and the area downscaler: the conversion table and the kernels' geometry without a device.
vz_add_test(metal_converter_format_test
    SOURCES converter_format_test.cpp
    LIBS vz_metal vz_log vz_test_support)

# The converter's kernels against ffmpeg, its twelve in flight, its order of delivery and its teardown, and the
# downscaler's means and weights, on lavapipe with the validation layer.
vz_add_test(metal_converter_test TIMEOUT 120
    SOURCES converter_test.cpp
    LIBS vz_metal vz_media vz_log vz_test_support)
