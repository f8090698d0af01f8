# A plain timing program: a 1080p box with a drawing holding one pen stroke (100 and 10,000 points) and a ticker
# text against the same box alone and against QPainter drawing the same path onto the frame, one pointer move at the
# stroke's 10,000th point against one at its 100th, and the video thread's longest wait for the drawing while a
# stroke is drawn against none in progress, on the software back-end.
add_executable(vz_overlays_bench overlays_bench.cpp percentile.h temporary_home.h)
target_link_libraries(vz_overlays_bench PRIVATE vz_base vz_box vz_pip vz_layer vz_player vz_source vz_objects
                                                vz_render vz_settings vz_paint_overlay vz_text vz_misc Qt5::Gui
                                                Threads::Threads)
