#pragma once

// Weights files of the portrait-matting network, made by tests/support/matting_weights.py (numpy writes the weight
// tree, openssl enciphers it), and the script's float32 numpy run of the same network, to check ours against.
//
// The kinds of tree: "random" (drawn with the seed), "identity" (the mask follows the red channel, sampled every
// fourth input pixel), "threshold" (the mask is 255 where red passes one half, else 0), "previous" (the mask
// follows the previous alpha the same way), "zero-plus" and
// "zero-minus" (every weight 0, the fusion projection's shift +8 or -8: masks of 255 or 0), "damaged" (files that
// do not decipher), "not-a-tree" (an enciphered JSON array) and "no-encoder3" (a random tree without
// "encoder_3").

#include <QImage>
#include <QString>

namespace test_support {

struct MattingWeights
{
    // The plaintext tree (tree.json) and the two enciphered files, all in the folder asked for.
    QString tree;
    QString large; // matting_weights_256_144
    QString small; // matting_weights_112_112
    // Empty when the files were made; otherwise what went wrong.
    QString error;
};

// Makes the files of `kind` in `folder` (made if missing) under the key and initialisation vector given in hex
// (the build's values: VZ_MATTING_WEIGHTS_KEY and VZ_MATTING_WEIGHTS_IV).
MattingWeights makeMattingWeights(QString const& kind, QString const& folder, QString const& keyHex,
                                  QString const& ivHex, int seed = 1);

// The mask the numpy network makes of `input` (the model's size, any 32-bit format) and the previous alpha
// (Grayscale8, any size) with the plaintext tree: Grayscale8 of half the input's size, or a null image with the
// reason in `error`.
QImage referenceMask(QString const& tree, QImage const& input, QImage const& previous, QString* error);

} // namespace test_support
