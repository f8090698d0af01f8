#!/usr/bin/env python3
"""Validates every GLSL source under a folder with glslangValidator, as the back-end would feed it to a driver.

Mesa compiles much that other drivers refuse, so a shader that works in the tests here may still fail on a
user's machine: glslang holds each source to the letter of the GLSL grammar instead.

- A source that starts with "#version" is a whole shader: "__VERSION__" is replaced as the loader does (desktop
  "330 core "). Where it is a template of the composed layer program ("__FUNCS_CALLS__", "__FUNCS_DEFINITIONS__"),
  it is checked with no filter functions, and once with each filter function found beside or beneath it.
- A fragment source without "#version" is a filter function: it must be composed into a template of its folder
  or of a folder above it, calling each function of the filter signature vec4 f(vec4, vec2) that it defines.
- ".vsh"/".vert" are vertex, ".fsh"/".frag" fragment sources; Metal sources are not GLSL and are skipped; any
  other file fails, so that a new kind of source is not left unchecked unnoticed.
- The Vulkan back-end's folder "vulkan" (right under FOLDER) is skipped: its GLSL 450 sources are compiled to
  SPIR-V and validated by the build itself.

Usage: check_shader_sources.py FOLDER   (exit status 0 when every source passes)
       check_shader_sources.py --self-check
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

VERSION = "330 core "
STAGES = {".vsh": "vert", ".vert": "vert", ".fsh": "frag", ".frag": "frag"}
NOT_GLSL = {".metal", ".metallib"}
VULKAN = "vulkan"
CALLS = "__FUNCS_CALLS__"
DEFINITIONS = "__FUNCS_DEFINITIONS__"
KNOWN_PLACEHOLDERS = {"__VERSION__", CALLS, DEFINITIONS}
PLACEHOLDER = re.compile(r"__[A-Z][A-Z0-9_]*__")
FILTER_FUNCTION = re.compile(r"\bvec4\s+([A-Za-z_][A-Za-z0-9_]*)\s*\(\s*(?:in\s+)?vec4\s+\w+\s*,\s*(?:in\s+)?vec2\s+\w+\s*\)\s*\{")


def validator():
    return shutil.which("glslangValidator")


def validate(text, stage, label, workdir, failures):
    """Runs glslang on text as a shader of stage; records a failure with its messages."""
    path = os.path.join(workdir, "source." + stage)
    with open(path, "w", encoding="latin-1") as out:
        out.write(text)
    result = subprocess.run([validator(), path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        failures.append("%s:\n%s" % (label, result.stdout.replace(path, label).strip()))


def read(path):
    # The loader hands the text to OpenGL as Latin-1.
    with open(path, encoding="latin-1") as f:
        return f.read()


def is_template(text):
    return CALLS in text or DEFINITIONS in text


def compose(template, pieces):
    calls = "".join("texel = %s(texel, texturePositionVarying);\n" % name for _, _, names in pieces for name in names)
    definitions = "".join("\n\n" + text for _, text, _ in pieces)
    return template.replace(CALLS, calls).replace(DEFINITIONS, definitions)


def check_folder(folder):
    """Every failure found under folder, and how many sources were checked."""
    failures = []
    sources = []
    for root, dirs, files in os.walk(folder):
        if root == folder and VULKAN in dirs:
            dirs.remove(VULKAN)
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            ext = os.path.splitext(name)[1].lower()
            if ext in NOT_GLSL:
                continue
            label = os.path.relpath(path, folder)
            if ext not in STAGES:
                failures.append("%s: not a known kind of shader source (%s)" % (label, ", ".join(sorted(STAGES))))
                continue
            sources.append((path, label, STAGES[ext], read(path)))

    templates = [(p, l, s, t) for p, l, s, t in sources if "#version" in t and is_template(t)]
    pieces = {}
    for path, label, stage, text in sources:
        unknown = sorted(set(PLACEHOLDER.findall(text)) - KNOWN_PLACEHOLDERS)
        if unknown:
            failures.append("%s: placeholders the loader does not fill: %s" % (label, ", ".join(unknown)))
            continue
        text = text.replace("__VERSION__", VERSION)
        if "#version" not in text:
            names = FILTER_FUNCTION.findall(text)
            if stage != "frag":
                failures.append("%s: a vertex source without #version" % label)
            elif not names:
                failures.append("%s: no #version, and no filter function vec4 f(vec4, vec2) to compose" % label)
            else:
                pieces[path] = (label, text, names)
            continue
        if not is_template(text):
            validate(text, stage, label, work, failures)

    for path, label, stage, text in templates:
        text = text.replace("__VERSION__", VERSION)
        validate(compose(text, []), stage, label + " (no filter functions)", work, failures)
    for path, (label, text, names) in sorted(pieces.items()):
        # The nearest template above the piece composes it, as the filter's program would.
        owners = [t for t in templates if os.path.dirname(path).startswith(os.path.dirname(t[0]))]
        if not owners:
            failures.append("%s: a filter function with no template above it to compose it into" % label)
            continue
        for t_path, t_label, t_stage, t_text in owners:
            composed = compose(t_text.replace("__VERSION__", VERSION), [(label, text, names)])
            validate(composed, t_stage, "%s composed into %s" % (label, t_label), work, failures)
    return failures, len(sources)


def self_check():
    """The check refuses what a driver would and passes what it should, on sources made here."""
    vertex = "#version __VERSION__\nin vec2 vz_position;\nvoid main() { gl_Position = vec4(vz_position, 0.0, 1.0); }\n"
    fragment = "#version __VERSION__\nout vec4 vz_color;\nvoid main() { vz_color = vec4(1.0); }\n"
    template = ("#version __VERSION__\nin vec2 texturePositionVarying;\nout vec4 vz_color;\nuniform sampler2D vz_in;\n"
                "__FUNCS_DEFINITIONS__\nvoid main() {\n    vec4 texel = texture(vz_in, texturePositionVarying);\n"
                "    __FUNCS_CALLS__\n    vz_color = texel;\n}\n")
    piece = "uniform float vz_gain;\nvec4 vz_gain_filter(vec4 c, vec2 p) { return c * vz_gain; }\n"
    cases = [
        ("whole shaders with the version placeholder", {"a.vsh": vertex, "a.fsh": fragment}, True),
        ("the version left as the placeholder would say", {"a.fsh": fragment.replace("__VERSION__", "__VERSIO__")},
         False),
        ("a type error", {"a.fsh": fragment.replace("vz_color = vec4(1.0);", "vz_color = vec3(1.0);")}, False),
        ("a storage qualifier GLSL 3.30 does not have", {"a.fsh": fragment.replace("out vec4", "varying out vec4")},
         False),
        ("a syntax error", {"a.fsh": fragment.replace("vec4(1.0);", "vec4(1.0)")}, False),
        ("a fragment source checked as a vertex one", {"a.vsh": fragment.replace("vz_color = ", "gl_FragDepth = 0.0; vz_color = ")}, False),
        ("a template alone and with its filter function", {"f/main.fsh": template, "f/gain.fsh": piece}, True),
        ("a filter function one folder down", {"f/main.fsh": template, "f/k/gain.fsh": piece}, True),
        ("a broken filter function", {"f/main.fsh": template, "f/gain.fsh": piece.replace("c * vz_gain", "c * vz_gai")},
         False),
        ("a filter function without a template", {"f/gain.fsh": piece}, False),
        ("a piece that is no filter function", {"f/main.fsh": template, "f/x.fsh": "float vz_x() { return 1.0; }\n"},
         False),
        ("a placeholder the loader does not fill", {"a.fsh": fragment.replace("vec4(1.0)", "__COLOR__")}, False),
        ("an unknown kind of file", {"a.glsl": fragment}, False),
        ("Metal sources are skipped", {"a.fsh": fragment, "m/x.metal": "kernel void f() {}\n"}, True),
        ("the Vulkan folder is skipped", {"a.fsh": fragment, "vulkan/x.functions": "x frag x.frag\n",
                                          "vulkan/x.frag": "#version 450\nlayout(location = 0) out vec4 c;\n"}, True),
        ("only the Vulkan folder right under the root is skipped",
         {"f/vulkan/x.functions": "x frag x.frag\n"}, False),
    ]
    wrong = []
    for title, files, passes in cases:
        folder = tempfile.mkdtemp(prefix="vz-shader-case-")
        try:
            for name, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
                with open(os.path.join(folder, name), "w") as out:
                    out.write(text)
            failures, _ = check_folder(folder)
            if (not failures) != passes:
                wrong.append("%s: expected %s, got %s" % (title, "a pass" if passes else "a failure",
                                                          "\n".join(failures) or "a pass"))
        finally:
            shutil.rmtree(folder)
    for line in wrong:
        print(line)
    print("%d of %d cases as expected" % (len(cases) - len(wrong), len(cases)))
    return 0 if not wrong else 1


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    if not validator():
        print("glslangValidator is not installed (Debian package glslang-tools)")
        return 1
    global work
    work = tempfile.mkdtemp(prefix="vz-shader-check-")
    try:
        if argv[1] == "--self-check":
            return self_check()
        if not os.path.isdir(argv[1]):
            print("%s: no shader sources yet" % argv[1])
            return 0
        failures, count = check_folder(argv[1])
        for failure in failures:
            print(failure)
        print("%d shader sources checked, %d failures" % (count, len(failures)))
        return 0 if not failures else 1
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
