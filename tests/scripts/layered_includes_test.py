#!/usr/bin/env python3
"""The layered include roots of cmake/layers.cmake on a small project configured and built here: a file of a low
layer that includes a higher layer's header does not compile, one that includes its own or a lower layer's does.

usage: layered_includes_test.py <cmake> <ninja> <C++ compiler>
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

LAYERS_CMAKE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake", "layers.cmake")
CMAKE, NINJA, COMPILER = sys.argv[1:4] if len(sys.argv) >= 4 else ("cmake", "ninja", "c++")

# low is the bottom; high and side both stand on it. One file inside a low folder belongs to high, as the metrics
# collectors inside the services' folder do.
MAP = """\
low: low
high < low: high low/mixed/top.h
side < low: side
"""
# The same map with the whole mixed folder given to high.
MAP_MOVED = MAP.replace("low/mixed/top.h", "low/mixed")

HEADERS = {
    # Included beside itself: seen through the layer's linked folder.
    "low/a.h": '#pragma once\n#include "sibling.h"\ninline int a() { return sibling(); }\n',
    "low/sibling.h": "#pragma once\ninline int sibling() { return 1; }\n",
    "low/mixed/plain.h": "#pragma once\ninline int plain() { return 2; }\n",
    "low/mixed/top.h": '#pragma once\n#include "plain.h"\ninline int top() { return plain(); }\n',
    "high/b.h": '#pragma once\n#include "low/a.h"\ninline int b() { return a(); }\n',
}

# Each target compiles one file: target name, file, its text.
SOURCES = [
    ("low_down", "low/ok.cpp", '#include "low/a.h"\n#include "low/mixed/plain.h"\nint ok() { return a() + plain(); }\n'),
    ("low_up", "low/up.cpp", '#include "high/b.h"\nint up() { return b(); }\n'),
    ("low_up_file", "low/up_file.cpp", '#include "low/mixed/top.h"\nint up_file() { return top(); }\n'),
    ("high_down", "high/down.cpp",
     '#include "high/b.h"\n#include "low/mixed/top.h"\nint down() { return b() + top(); }\n'),
    ("side_across", "side/across.cpp", '#include "high/b.h"\nint across() { return b(); }\n'),
]

PROJECT = """\
cmake_minimum_required(VERSION 3.25)
project(layered LANGUAGES CXX)
include({layers_cmake})
add_library(base INTERFACE)
vz_use_layered_includes(base MAP ${{CMAKE_SOURCE_DIR}}/map.txt ROOT ${{CMAKE_SOURCE_DIR}})
foreach(pair {pairs})
    string(REPLACE "=" ";" pair "${{pair}}")
    list(GET pair 0 name)
    list(GET pair 1 file)
    add_library(${{name}} OBJECT ${{file}})
    target_link_libraries(${{name}} PRIVATE base)
endforeach()
# The same upward file with the whole tree as include root, as without layered includes.
add_library(whole_tree OBJECT low/up.cpp)
target_include_directories(whole_tree PRIVATE ${{CMAKE_SOURCE_DIR}})
"""


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as stream:
        stream.write(text)


def run(*command, cwd=None):
    done = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=50)
    return done.returncode, done.stdout


class LayeredIncludes(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="layered-includes-")
        # A home and XDG folders of the test's own: nothing it starts reads or writes the user's.
        for variable in ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"):
            path = os.path.join(cls.folder, variable.lower())
            os.makedirs(path, mode=0o700)
            os.environ[variable] = path
        cls.source = os.path.join(cls.folder, "source")
        cls.build = os.path.join(cls.source, "build")
        pairs = " ".join(f"{name}={path}" for name, path, _ in SOURCES)
        write(cls.source, "CMakeLists.txt",
              PROJECT.format(layers_cmake=os.path.abspath(LAYERS_CMAKE), pairs=pairs))
        write(cls.source, "map.txt", MAP)
        for path, text in HEADERS.items():
            write(cls.source, path, text)
        for _, path, text in SOURCES:
            write(cls.source, path, text)
        cls.configure()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    @classmethod
    def configure(cls):
        code, output = run(CMAKE, "-S", cls.source, "-B", cls.build, "-G", "Ninja", f"-DCMAKE_MAKE_PROGRAM={NINJA}",
                           f"-DCMAKE_CXX_COMPILER={COMPILER}")
        if code != 0:
            raise AssertionError(output)

    def compile(self, target):
        return run(NINJA, "-C", self.build, target)

    def check(self, rows):
        for target, compiles, missing in rows:
            with self.subTest(target):
                code, output = self.compile(target)
                if compiles:
                    self.assertEqual(code, 0, output)
                else:
                    self.assertNotEqual(code, 0, output)
                    # Clang's words, or GCC's.
                    self.assertRegex(output, f"'{missing}' file not found|{missing}: No such file or directory")

    def test_a_map(self):
        self.check([
            # target, compiles, the header it does not find
            ("low_down", True, None),
            ("low_up", False, "high/b.h"),
            ("low_up_file", False, "low/mixed/top.h"),
            ("high_down", True, None),
            ("side_across", False, "high/b.h"),
            ("whole_tree", True, None),
        ])

    def test_b_changed_map(self):
        # The mixed folder moves up a layer as a whole: the mirror of low loses it, the sources stay where they are.
        write(self.source, "map.txt", MAP_MOVED)
        self.configure()
        self.check([
            ("low_down", False, "low/mixed/plain.h"),
            ("high_down", True, None),
        ])
        for path in HEADERS:
            self.assertTrue(os.path.isfile(os.path.join(self.source, path)), path)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
