// The face and its 68 landmarks of PNG or BMP pictures, found by calling dlib directly, as the face tracker's tests and
// bench compare against:
//
//     face_landmarks_reference MODEL [--detect-width N] PICTURE...
//
// For each picture one line: "none", or "rect X1 Y1 X2 Y2 points X0 Y0 ... X67 Y67" in the picture's pixels (the
// rectangle's right and bottom edges included, as dlib gives them). With --detect-width, pictures wider than N are
// resampled to N pixels wide (bilinear) for the detection, as the tracker does, and the rectangle is scaled back in
// integer arithmetic; the landmarks are always predicted on the full picture, in the box grown by one pixel to the
// right and bottom (the tracker hands its rectangles to the model that way).
#include <dlib/image_io.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/image_processing/shape_predictor.h>
#include <dlib/image_transforms/interpolation.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s MODEL [--detect-width N] PICTURE...\n", argv[0]);
        return 2;
    }
    try {
        dlib::shape_predictor model;
        dlib::deserialize(argv[1]) >> model;
        dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
        long detectWidth = 0;
        int first = 2;
        if (argc > 3 && std::strcmp(argv[2], "--detect-width") == 0) {
            detectWidth = std::atol(argv[3]);
            first = 4;
        }
        for (int i = first; i < argc; ++i) {
            dlib::array2d<dlib::rgb_pixel> picture;
            dlib::load_image(picture, argv[i]);
            long const W = picture.nc();
            long const H = picture.nr();
            std::vector<dlib::rectangle> faces;
            bool scaled = detectWidth > 0 && W > detectWidth;
            long w = W, h = H;
            if (scaled) {
                w = detectWidth;
                h = H * detectWidth / W;
                dlib::array2d<dlib::rgb_pixel> small(h, w);
                dlib::resize_image(picture, small, dlib::interpolate_bilinear());
                faces = detector(small, 0.0);
            } else {
                faces = detector(picture, 0.0);
            }
            if (faces.empty()) {
                std::printf("none\n");
                continue;
            }
            long x1 = faces[0].left(), y1 = faces[0].top(), x2 = faces[0].right(), y2 = faces[0].bottom();
            if (scaled) {
                x1 = x1 * W / w;
                y1 = y1 * H / h;
                x2 = x2 * W / w;
                y2 = y2 * H / h;
            }
            dlib::full_object_detection const shape = model(picture, dlib::rectangle(x1, y1, x2 + 1, y2 + 1));
            std::string line = "rect " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) +
                               " " + std::to_string(y2) + " points";
            for (unsigned long p = 0; p < shape.num_parts(); ++p)
                line += " " + std::to_string(shape.part(p).x()) + " " + std::to_string(shape.part(p).y());
            std::printf("%s\n", line.c_str());
        }
    } catch (std::exception const& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
