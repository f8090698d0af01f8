#!/usr/bin/python3
"""Weight trees of the portrait-matting network, written with numpy, and a float32 numpy run of that network.

Make a tree and its enciphered files:
    matting_weights.py make KIND FOLDER --key HEX --iv HEX [--seed N]
writes FOLDER/tree.json and, enciphered with openssl (AES-256-CBC), FOLDER/matting_weights_256_144 and
FOLDER/matting_weights_112_112 (the network is the same for both input sizes). KIND is one of
    random      weights drawn with the seed
    identity    the mask follows the red channel (sampled every fourth input pixel)
    threshold   the mask is set where red passes one half
    previous    the mask follows the previous alpha (sampled every fourth input pixel)
    zero-plus   every weight 0, the fusion projection's shift +8: a mask of 255 everywhere
    zero-minus  the same with the shift -8: a mask of 0 everywhere
    damaged     a random tree whose enciphered files have their last block changed (they do not decipher)
    not-a-tree  an enciphered JSON array
    no-encoder3 a random tree without the group "encoder_3"

Run the network:
    matting_weights.py run TREE.json WIDTH HEIGHT INPUT PREVIOUS PW PH MASK
INPUT holds WIDTH x HEIGHT pixels of 4 bytes (red, green, blue, alpha), PREVIOUS PW x PH bytes of previous alpha;
MASK receives (WIDTH / 2) x (HEIGHT / 2) bytes.
"""

import argparse
import base64
import json
import os
import subprocess
import sys

import numpy as np

# (group, units, input channels, output channels, stride, expansion)
ENCODERS = [("encoder_1", 2, 8, 24, 1, 2), ("encoder_2", 2, 24, 48, 2, 2),
            ("encoder_3", 2, 48, 96, 2, 2), ("encoder_4", 2, 96, 96, 2, 2)]
# (group, up-sampling channels, block input, block output)
DECODERS = [("decoder_1", 96, 96, 96), ("decoder_2", 96, 96, 48), ("decoder_3", 48, 48, 24)]


def hidden_count(channels, expansion):
    v = channels * expansion
    r = int(v + 4) // 8 * 8
    if r < 9:
        r = 8
    if r < 0.9 * v:
        r += 8
    return r


def unit_layers(inputs, outputs, stride, expansion):
    """(name, input, output, kernel, stride, groups, relu) of the three layers of a unit."""
    h = hidden_count(inputs, expansion)
    return [("in_pwise", inputs, h, 1, 1, 1, True), ("dwise", h, h, 3, stride, h, True),
            ("out_pwise", h, outputs, 1, 1, 1, False)]


def block_units(units, inputs, outputs, stride, expansion):
    """(name, [layers], residual) of a block's units."""
    made = [("0", unit_layers(inputs, outputs, stride, expansion), stride == 1 and inputs == outputs)]
    for n in range(1, units):
        made.append((str(n), unit_layers(outputs, outputs, 1, expansion), True))
    return made


def tensor(array):
    array = np.ascontiguousarray(array, dtype="<f4")
    return {"shape": list(array.shape), "data": base64.b64encode(array.tobytes()).decode("ascii")}


def conv_group(weight, mean, variance, gamma, beta, epsilon=None):
    bn = {"mean": tensor(mean), "variance": tensor(variance), "weight": tensor(gamma), "bias": tensor(beta)}
    if epsilon is not None:
        bn["epsilon"] = epsilon
    return {"0": {"weight": tensor(weight)}, "1": bn}


class Maker:
    """Makes each layer's group; `layer` answers (weight, mean, variance, gamma, beta, epsilon) for a path."""

    def __init__(self, layer):
        self.layer = layer

    def conv(self, path, inputs, outputs, kernel, groups):
        return conv_group(*self.layer(path, inputs, outputs, kernel, groups))

    def block(self, path, units, inputs, outputs, stride, expansion):
        group = {}
        for name, layers, _ in block_units(units, inputs, outputs, stride, expansion):
            group[name] = {layer: self.conv(path + [name, layer], i, o, k, g)
                           for layer, i, o, k, s, g, _ in layers}
        return group

    def tree(self):
        tree = {"head": self.conv(["head"], 4, 8, 3, 1)}
        for name, units, i, o, s, t in ENCODERS:
            tree[name] = self.block([name], units, i, o, s, t)
        for name, up, i, o in DECODERS:
            tree[name] = {"up": self.conv([name, "up"], up, up, 2, 1),
                          "out_conv": self.block([name, "out_conv"], 2, i, o, 1, 1)}
        tree["edge_fusion"] = {"fusion": self.block(["edge_fusion", "fusion"], 1, 24, 1, 1, 1)}
        return tree


def random_tree(seed):
    rng = np.random.default_rng(seed)

    def layer(path, inputs, outputs, kernel, groups):
        fan_in = inputs // groups * kernel * kernel
        weight = rng.normal(0.0, 1.0 / np.sqrt(fan_in), (outputs, inputs // groups, kernel, kernel))
        mean = rng.normal(0.0, 0.1, outputs)
        variance = rng.uniform(0.5, 1.5, outputs)
        gamma = rng.uniform(0.5, 1.5, outputs)
        beta = rng.normal(0.0, 0.2, outputs)
        if path[-1] == "out_pwise" and path[0] == "edge_fusion":
            gamma = gamma * 3.0
        # Every other batch norm leaves out its epsilon (1e-5 is then taken).
        epsilon = None if len(path) % 2 else 1e-3
        return weight, mean, variance, gamma, beta, epsilon

    return Maker(layer).tree()


def zero_tree(shift):
    def layer(path, inputs, outputs, kernel, groups):
        beta = np.zeros(outputs)
        if path == ["edge_fusion", "fusion", "0", "out_pwise"]:
            beta[:] = shift
        return (np.zeros((outputs, inputs // groups, kernel, kernel)), np.zeros(outputs), np.ones(outputs),
                np.ones(outputs), beta, 0.0)

    return Maker(layer).tree()


def logit_knots():
    """Knots of a piecewise-linear logit of red: 24 red values, even in the logit, and the slope after each."""
    logits = np.linspace(-6.5, 6.5, 24)
    reds = 1.0 / (1.0 + np.exp(-logits))
    slopes = np.diff(logits) / np.diff(reds)
    return reds, logits, np.append(slopes, 0.0)


def passing_tree(fusion, head=(2, 0.5)):
    """Red (or, with head (3, 0), the previous alpha) passed from the head to the fusion unit in channel 0, everything else 0; `fusion` sets the expansion
    (weight, shift) and projection (weights, shift) of the fusion unit."""
    # Where channel 0 is passed: the head, unit "0" of encoders 1 and 2, decoder 3's up-sampling and unit "0" of
    # its block. Residual units and encoders 3 and 4, decoders 1 and 2 add nothing.
    passing = {("head",), ("encoder_1", "0"), ("encoder_2", "0"), ("decoder_3", "up"), ("decoder_3", "out_conv", "0")}

    def layer(path, inputs, outputs, kernel, groups):
        weight = np.zeros((outputs, inputs // groups, kernel, kernel))
        beta = np.zeros(outputs)
        key = tuple(path[:-1]) if path[-1] in ("in_pwise", "dwise", "out_pwise") else tuple(path)
        if path[0] == "edge_fusion":
            expansion_weight, expansion_shift, projection, projection_shift = fusion
            if path[-1] == "in_pwise":
                weight[:, 0, 0, 0] = expansion_weight
                beta[:] = expansion_shift
            elif path[-1] == "dwise":
                weight[:, 0, 1, 1] = 1.0
            else:
                weight[0, :, 0, 0] = projection
                beta[0] = projection_shift
        elif key in passing:
            if path == ["head"]:
                # Input channel 2 is red - 0.5: the shift brings it back to 0 ... 1, which every ReLU passes.
                weight[0, head[0], 1, 1] = 1.0
                beta[0] = head[1]
            elif path[-1] == "up":
                weight[0, 0, :, :] = 1.0
            elif kernel == 3:
                weight[0, 0, 1, 1] = 1.0
            else:
                weight[0, 0, 0, 0] = 1.0
        return weight, np.zeros(outputs), np.ones(outputs), np.ones(outputs), beta, 0.0

    return Maker(layer).tree()


def identity_tree():
    reds, logits, slopes = logit_knots()
    changes = np.diff(np.concatenate([[0.0], slopes]))
    # hidden k = relu(red - red_k); logit = logits[0] + sum of the slope changes times the hidden values.
    return passing_tree((np.ones(24), -reds, changes, logits[0]))


def previous_tree():
    reds, logits, slopes = logit_knots()
    changes = np.diff(np.concatenate([[0.0], slopes]))
    return passing_tree((np.ones(24), -reds, changes, logits[0]), head=(3, 0.0))


def threshold_tree():
    gain = 4000.0
    weights = np.zeros(24)
    weights[0] = gain
    shifts = np.zeros(24)
    return passing_tree((np.ones(24), shifts, weights, -0.5 * gain))


def without_encoder3(seed):
    tree = random_tree(seed)
    del tree["encoder_3"]
    return tree


def encipher(plain, target, key, iv):
    subprocess.run(["openssl", "enc", "-aes-256-cbc", "-K", key, "-iv", iv, "-in", plain, "-out", target],
                   check=True)


def make(kind, folder, key, iv, seed):
    os.makedirs(folder, exist_ok=True)
    trees = {"random": lambda: random_tree(seed), "identity": identity_tree, "threshold": threshold_tree,
             "previous": previous_tree,
             "zero-plus": lambda: zero_tree(8.0), "zero-minus": lambda: zero_tree(-8.0),
             "damaged": lambda: random_tree(seed), "not-a-tree": lambda: [1, 2, 3],
             "no-encoder3": lambda: without_encoder3(seed)}
    plain = os.path.join(folder, "tree.json")
    with open(plain, "w") as out:
        json.dump(trees[kind](), out)
    for name in ("matting_weights_256_144", "matting_weights_112_112"):
        target = os.path.join(folder, name)
        encipher(plain, target, key, iv)
        if kind == "damaged":
            with open(target, "r+b") as f:
                f.seek(-16, os.SEEK_END)
                block = bytearray(f.read(16))
                f.seek(-16, os.SEEK_END)
                f.write(bytes(b ^ 0x5A for b in block))


# The network, float32, channels first.

def conv(x, weight, stride, padding, groups):
    weight = weight.astype(np.float32)
    o, ig, k, _ = weight.shape
    c, h, w = x.shape
    oh = (h + 2 * padding - k) // stride + 1
    ow = (w + 2 * padding - k) // stride + 1
    xp = np.pad(x, ((0, 0), (padding, padding), (padding, padding)))
    out = np.zeros((o, oh, ow), np.float32)
    og = o // groups
    for ky in range(k):
        for kx in range(k):
            patch = xp[:, ky:ky + stride * (oh - 1) + 1:stride, kx:kx + stride * (ow - 1) + 1:stride]
            if groups == 1:
                out += np.einsum("oi,ihw->ohw", weight[:, :, ky, kx], patch).astype(np.float32)
            elif groups == c and og == 1 and ig == 1:
                out += weight[:, 0, ky, kx][:, None, None] * patch
            else:
                for g in range(groups):
                    out[g * og:(g + 1) * og] += np.einsum(
                        "oi,ihw->ohw", weight[g * og:(g + 1) * og, :, ky, kx], patch[g * ig:(g + 1) * ig])
    return out


def upsample(x, weight):
    """Transposed convolution, kernel 2, stride 2: output (o, 2y + ky, 2x + kx) += weight[o, i, ky, kx] x[i, y, x]."""
    weight = weight.astype(np.float32)
    o = weight.shape[0]
    c, h, w = x.shape
    out = np.zeros((o, 2 * h, 2 * w), np.float32)
    for ky in range(2):
        for kx in range(2):
            out[:, ky::2, kx::2] = np.einsum("oi,ihw->ohw", weight[:, :, ky, kx], x)
    return out


def batch_norm(x, group):
    def t(name):
        return np.asarray(group[name], np.float32)[:, None, None]

    epsilon = np.float32(group.get("epsilon", 1e-5))
    return ((x - t("mean")) / np.sqrt(t("variance") + epsilon) * t("weight") + t("bias")).astype(np.float32)


def decode(node):
    """The tree with every tensor as a numpy array."""
    if isinstance(node, dict):
        if isinstance(node.get("shape"), list) and isinstance(node.get("data"), str):
            return np.frombuffer(base64.b64decode(node["data"]), "<f4").reshape(node["shape"])
        return {k: decode(v) for k, v in node.items()}
    return node


def layer(x, group, stride, padding, groups, relu, up=False):
    weight = group["0"]["weight"]
    y = upsample(x, weight) if up else conv(x, weight, stride, padding, groups)
    y = batch_norm(y, group["1"])
    return np.maximum(y, 0) if relu else y


def run_block(x, group, units, inputs, outputs, stride, expansion):
    for name, layers, residual in block_units(units, inputs, outputs, stride, expansion):
        y = x
        for lname, i, o, k, s, g, relu in layers:
            y = layer(y, group[name][lname], s, k // 2, g, relu)
        x = y + x if residual else y
    return x


def network(tree, picture, previous):
    """picture: H x W x 4 bytes (RGBA); previous: PH x PW bytes. Returns the H/2 x W/2 mask bytes."""
    h, w, _ = picture.shape
    rgb = picture[:, :, :3].astype(np.float32) / np.float32(255)
    alpha = sample(previous.astype(np.float32) / np.float32(255), w, h)
    x = np.stack([rgb[:, :, 2] - 0.5, rgb[:, :, 1] - 0.5, rgb[:, :, 0] - 0.5, alpha]).astype(np.float32)
    x = layer(x, tree["head"], 2, 1, 1, True)
    skips = []
    for name, units, i, o, s, t in ENCODERS:
        x = run_block(x, tree[name], units, i, o, s, t)
        skips.append(x)
    e1, e2, e3, e4 = skips
    d = None
    for (name, up, i, o), second in zip(DECODERS, [None, e3, e2]):
        p = e4 if d is None else second
        s = p if d is None else p + d
        u = layer(s, tree[name]["up"], 2, 0, 1, False, up=True)
        d = run_block(u, tree[name]["out_conv"], 2, i, o, 1, 1)
    f = run_block(d, tree["edge_fusion"]["fusion"], 1, 24, 1, 1, 1)
    logistic = 1.0 / (1.0 + np.exp(-f[0].astype(np.float64)))
    return np.clip(np.rint(logistic * 255.0), 0, 255).astype(np.uint8)


def sample(alpha, w, h):
    """Bilinear sampling of alpha at the centres of a w x h grid, edges clamped."""
    ph, pw = alpha.shape
    u = (np.arange(w, dtype=np.float32) + 0.5) / w * pw - 0.5
    v = (np.arange(h, dtype=np.float32) + 0.5) / h * ph - 0.5
    x0 = np.floor(u).astype(int)
    y0 = np.floor(v).astype(int)
    fx = (u - x0).astype(np.float32)
    fy = (v - y0).astype(np.float32)
    xa, xb = np.clip(x0, 0, pw - 1), np.clip(x0 + 1, 0, pw - 1)
    ya, yb = np.clip(y0, 0, ph - 1), np.clip(y0 + 1, 0, ph - 1)
    top = alpha[ya][:, xa] * (1 - fx) + alpha[ya][:, xb] * fx
    bottom = alpha[yb][:, xa] * (1 - fx) + alpha[yb][:, xb] * fx
    return (top * (1 - fy)[:, None] + bottom * fy[:, None]).astype(np.float32)


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="command", required=True)
    m = sub.add_parser("make")
    m.add_argument("kind")
    m.add_argument("folder")
    m.add_argument("--key", required=True)
    m.add_argument("--iv", required=True)
    m.add_argument("--seed", type=int, default=1)
    r = sub.add_parser("run")
    for name in ("tree",):
        r.add_argument(name)
    r.add_argument("width", type=int)
    r.add_argument("height", type=int)
    r.add_argument("input")
    r.add_argument("previous")
    r.add_argument("pw", type=int)
    r.add_argument("ph", type=int)
    r.add_argument("mask")
    args = parser.parse_args()
    if args.command == "make":
        make(args.kind, args.folder, args.key, args.iv, args.seed)
        return 0
    with open(args.tree) as f:
        tree = decode(json.load(f))
    picture = np.fromfile(args.input, np.uint8).reshape(args.height, args.width, 4)
    previous = np.fromfile(args.previous, np.uint8).reshape(args.ph, args.pw)
    network(tree, picture, previous).tofile(args.mask)
    return 0


if __name__ == "__main__":
    sys.exit(main())
