# A plain timing program: a 10,000-point pen stroke through the drawing model and its canvas, and a full repaint
# of 100 strokes over a flattened picture, each against QPainter drawing the same into a QImage.
add_executable(vz_desktop_drawing_bench desktop_drawing_bench.cpp elapsed.h)
target_link_libraries(vz_desktop_drawing_bench PRIVATE vz_base vz_ui_desktop_drawing vz_resources_images Qt5::Widgets
                                                       Qt5::Test)
