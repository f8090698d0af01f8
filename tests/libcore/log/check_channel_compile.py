"""Checks that a log record can only be written under a declared channel.

Compiles small files against libcore/log/log_wrapper.h: one that logs under a vz::log::Channel must compile (so
that the harness itself is known to work), and each that names its channel with free text or a number must be
refused, for the wrapper's sake and not for some other error.

    check_channel_compile.py <compiler> <source root> [-I<folder> ...]
"""

import os
import subprocess
import sys
import tempfile

HEAD = '#include "libcore/log/log_wrapper.h"\n#include <QTextStream>\nvoid f()\n{\n'
TAIL = '\n}\n'

ACCEPTED = [
    ("channel", 'VZ_LOG(P7::Info, vz::log::Channel::Audio) << "text";'),
    ("channel at a position", 'VZ_LOG_AT(P7::Info, vz::log::Channel::Settings, VZ_HERE) << "text";'),
]

REFUSED = [
    ("string literal", 'VZ_LOG(P7::Info, "free text") << "text";'),
    ("empty string", 'VZ_LOG(P7::Info, "") << "text";'),
    ("QString", 'VZ_LOG(P7::Info, QString("audio")) << "text";'),
    ("QStringLiteral", 'VZ_LOG(P7::Info, QStringLiteral("audio")) << "text";'),
    ("number", 'VZ_LOG(P7::Info, 3) << "text";'),
    ("string at a position", 'VZ_LOG_AT(P7::Info, "Settings", VZ_HERE) << "text";'),
]


def compile_body(compiler, flags, folder, name, body):
    path = os.path.join(folder, name.replace(" ", "_") + ".cpp")
    with open(path, "w") as out:
        out.write(HEAD + "    " + body + TAIL)
    result = subprocess.run([compiler, "-std=c++17", "-fPIC", "-fsyntax-only", *flags, path],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=60)
    return result.returncode, result.stdout


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 64
    compiler, root = sys.argv[1], sys.argv[2]
    flags = ["-I" + root, *sys.argv[3:]]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for name, body in ACCEPTED:
            code, output = compile_body(compiler, flags, folder, name, body)
            if code != 0:
                failures.append(f"{name}: should compile and does not:\n{output}")
        for name, body in REFUSED:
            code, output = compile_body(compiler, flags, folder, name, body)
            if code == 0:
                failures.append(f"{name}: compiles, and should not")
            elif "LogWrapper" not in output:
                failures.append(f"{name}: refused for another reason than the channel:\n{output}")
    for failure in failures:
        print(failure)
    print(f"{len(ACCEPTED)} accepted, {len(REFUSED)} refused, {len(failures)} wrong")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
