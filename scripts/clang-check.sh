#!/usr/bin/env bash
# Checks that the program (src/) and the fuzz targets compile with clang, the
# compiler of the fuzz build (README, "Fuzzing"), without a warning: a
# syntax-only pass of clang over the compile commands of a build made with
# gcc, with the same flags and -Werror. scripts/test.sh runs it after its
# build, so that code only gcc accepts does not land.
#
#   bash scripts/clang-check.sh [build dir]     (default build/test; JOBS)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build/test}
CLANG=${CLANG:-clang++}
command -v "$CLANG" >/dev/null || { echo "clang-check: $CLANG not found (package clang)" >&2; exit 1; }

python3 - "$BUILD_DIR" "$CLANG" "${JOBS:-$(nproc)}" "$(pwd)" <<'EOF'
import concurrent.futures, json, os, shlex, subprocess, sys

build, clang, jobs, source = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
build = os.path.abspath(build)
# Flags of gcc that clang does not know.
GCC_ONLY = {"-Wno-restrict", "-Wno-subobject-linkage"}

def ours(entry):
    path = os.path.abspath(os.path.join(entry["directory"], entry["file"]))
    if not path.endswith((".cpp", ".cxx")):
        return False  # the C sources of others (the LZMA SDK) are compiled with -w
    for top in (source, build):
        rel = os.path.relpath(path, top)
        if rel.startswith(("src" + os.sep, "fuzz" + os.sep)):
            return True
    return False

def command(entry):
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    while args and os.path.basename(args[0]) == "ccache":
        args = args[1:]
    out = [clang]
    skip = False
    for a in args[1:]:
        if skip:
            skip = False
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a in ("-c", "-MD", "-MMD") or a in GCC_ONLY:
            continue
        out.append(a)
    return out + ["-fsyntax-only", "-Werror", "-Wno-unknown-warning-option"]

entries = [e for e in json.load(open(os.path.join(build, "compile_commands.json"))) if ours(e)]

def check(entry):
    run = subprocess.run(command(entry), cwd=entry["directory"], capture_output=True, text=True)
    return entry["file"], run.returncode, run.stdout + run.stderr

failed = 0
with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
    for name, code, output in pool.map(check, entries):
        if code != 0 or output.strip():
            failed += 1
            print(f"clang-check: {name}\n{output}", file=sys.stderr)
print(f"clang-check: {len(entries) - failed} of {len(entries)} sources compile with {clang} without a warning")
sys.exit(1 if failed else 0)
EOF
