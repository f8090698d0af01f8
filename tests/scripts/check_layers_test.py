#!/usr/bin/env python3
"""scripts/check-layers on small trees made for each case: the planted back-includes it must find, and the
includes it must let through."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layers")

LAYERS = """\
# two layers and a program beside the upper one
low: low low/shared.h
high < low: high
program < low: program
"""


def run(files, layers=LAYERS, options=()):
    with tempfile.TemporaryDirectory() as root:
        for path, text in dict(files, **{"map.txt": layers}).items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as stream:
                stream.write(text)
        done = subprocess.run([sys.executable, CHECK, "--root", root, "--layers", os.path.join(root, "map.txt"),
                               *options],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=60)
        return done.returncode, done.stdout + done.stderr


class CheckLayers(unittest.TestCase):
    def test_cases(self):
        base = {"low/a.h": "#pragma once\n", "high/b.h": "#pragma once\n", "program/main.cpp": "int main() {}\n"}
        rows = [
            # name, files added to the base tree, exit status, text the output must hold
            ("down includes pass", {"high/c.cpp": '#include "low/a.h"\n#include "high/b.h"\n'}, 0,
             "0 include(s) reaching up"),
            ("a planted back-include fails", {"low/d.cpp": '#include <vector>\n#include "high/b.h"\n'}, 1,
             "low/d.cpp:2: includes high/b.h, of layer high, which low may not use"),
            ("a back-include beside the file is found too", {"low/e.h": '#include "../high/b.h"\n'}, 1,
             "low/e.h:1: includes high/b.h"),
            ("one including the other: only the upward edge", {"low/f.h": '#include "high/b.h"\n',
                                                              "high/g.h": '#include "low/f.h"\n'}, 1,
             "1 include(s) reaching up"),
            ("siblings may not use each other", {"program/h.cpp": '#include "high/b.h"\n'}, 1,
             "program/h.cpp:1: includes high/b.h, of layer high, which program may not use"),
            ("system and missing headers are no edges", {"low/i.cpp": '#include "QString"\n#include "gone/x.h"\n'},
             0, "0 include(s) reaching up"),
            ("an include in a comment's place is still read", {"low/j.cpp": '  #  include "high/b.h"\n'}, 1,
             "low/j.cpp:1"),
            ("a file in a folder the map does not name fails", {"stray/k.cpp": '#include "low/a.h"\n'}, 1,
             "stray/k.cpp: in no layer of the map"),
        ]
        for name, files, status, text in rows:
            with self.subTest(name):
                code, output = run(dict(base, **files))
                self.assertEqual(code, status, output)
                self.assertIn(text, output)

    def test_a_file_in_no_layer_is_named(self):
        # Beside a folder that has a layer, in one that has none.
        code, output = run({"low/a.h": "", "high/b.h": ""},
                           layers="low: low/inner\nhigh < low: high\n")
        self.assertEqual(code, 1, output)
        self.assertIn("low/a.h: in no layer of the map", output)

    def test_a_narrowed_layer_sees_only_what_it_names(self):
        # The interface over a facade: it includes the facade whole, and of the engine below only the value type.
        layers = "engine: engine\nfacade < engine: facade\nui < facade: ui\nui sees: engine/values.h\n"
        base = {"engine/values.h": "", "engine/object.h": "", "facade/scenes.h": '#include "engine/object.h"\n'}
        rows = [
            # name, the interface's file, options, exit status, text the output must hold
            ("the facade and a seen value pass", '#include "facade/scenes.h"\n#include "engine/values.h"\n',
             ["--narrow"], 0, "0 include(s) of what a narrowed layer does not see"),
            ("an engine object is refused", '#include "engine/object.h"\n', ["--narrow"], 1,
             "ui/a.cpp:1: includes engine/object.h, of layer engine, which ui does not see"),
            ("without --narrow the line is read and not applied", '#include "engine/object.h"\n', [], 0,
             "0 include(s) reaching up"),
        ]
        for name, text, options, status, expected in rows:
            with self.subTest(name):
                code, output = run(dict(base, **{"ui/a.cpp": text}), layers=layers, options=options)
                self.assertEqual(code, status, output)
                self.assertIn(expected, output)

    def test_a_bad_map_is_refused(self):
        for name, layers, text in [
            ("unknown lower layer", "high < nowhere: high\n", "uses nowhere"),
            ("a layer named twice", "low: low\nlow: high\n", "named twice"),
            ("no folder", "low:\n", "has no folder"),
            ("not a layer line", "just words\n", "not \"name"),
            ("empty", "# nothing\n", "no layer"),
            ("narrowed before it is named", "low sees: low/a.h\nlow: low\n", "narrowed before it is named"),
        ]:
            with self.subTest(name):
                code, output = run({"low/a.h": ""}, layers=layers)
                self.assertEqual(code, 2, output)
                self.assertIn(text, output)


if __name__ == "__main__":
    unittest.main()
