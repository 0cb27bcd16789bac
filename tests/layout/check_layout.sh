#!/usr/bin/env bash
# The house rules that the compiler does not check, over every C++ file of the project:
# - between runtime modules, includes run downward (host; com; d3dconst; image, xfile, fx,
#   glyphs; win32; d3d9 and dinput8 beside it; d3dx9 on top), and the runtime includes no
#   program folder;
# - inside a module, no include runs back up: a file and its header (foo.h, foo.cpp) are one
#   unit, and the units' includes form no cycle, directly (two units including each other) or
#   around several (tsort finds each loop);
# - d3dx9 includes of d3d9 only its public headers: the Direct3D 9 API (d3d9.h, d3d9types.h,
#   d3d9caps.h, d3d9vertextypes.h) and the runtime's device interface (ember_device9.h);
# - only the GL backend (runtime/d3d9/gl_*) and the host call OpenGL (bench/reference aside,
#   the plain-GL yardstick).
# Prints each breach; fails when there is one.
set -uo pipefail
cd "${1:-$(dirname "$0")/../..}"

rank() {
  case "$1" in
    host) echo 0 ;;
    com) echo 1 ;;
    d3dconst) echo 2 ;;
    image | xfile | fx | glyphs) echo 3 ;;
    win32) echo 4 ;;
    d3d9 | dinput8) echo 5 ;;
    d3dx9) echo 6 ;;
    *) echo -1 ;;
  esac
}

breaches=0
breach() {
  echo "$1"
  breaches=$((breaches + 1))
}

for file in $(git ls-files 'runtime/*.cpp' 'runtime/*.h'); do
  folder=$(echo "$file" | cut -d/ -f2)
  own=$(rank "$folder")
  while IFS= read -r included; do
    case "$included" in
      runtime/*)
        target=$(echo "$included" | cut -d/ -f2)
        [ "$target" = "$folder" ] && continue
        theirs=$(rank "$target")
        if [ "$theirs" -lt 0 ] || [ "$theirs" -ge "$own" ]; then
          breach "$file includes $included: runtime/$target is not below runtime/$folder"
        fi
        ;;
      */*) breach "$file includes $included: the runtime knows nothing of the program" ;;
    esac
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done

# d3dx9 reaches the device through the public headers only.
d3d9_public='^runtime/d3d9/\(d3d9\|d3d9types\|d3d9caps\|d3d9vertextypes\|ember_device9\)\.h$'
for file in $(git ls-files 'runtime/d3dx9/*.cpp' 'runtime/d3dx9/*.h'); do
  while IFS= read -r included; do
    breach "$file includes $included: d3dx9 sees only d3d9's API headers and ember_device9.h"
  done < <(sed -n 's/^#include "\(runtime\/d3d9\/[^"]*\)".*/\1/p' "$file" | grep -v "$d3d9_public")
done

# Inside each module, units (foo.h and foo.cpp) include each other without a cycle.
for module in $(git ls-files 'runtime/*' | cut -d/ -f2 | sort -u); do
  edges=$(for file in $(git ls-files "runtime/$module/*.cpp" "runtime/$module/*.h"); do
    unit=${file%.*}
    sed -n "s/^#include \"\(runtime\/$module\/[^\"]*\)\".*/\1/p" "$file" | while IFS= read -r included; do
      [ "${included%.*}" != "$unit" ] && echo "$unit ${included%.*}"
    done
  done)
  [ -z "$edges" ] && continue
  loops=$(echo "$edges" | tsort 2>&1 >/dev/null | grep -v 'input contains a loop' | sed 's/^tsort: //' | tr '\n' ' ')
  [ -n "$loops" ] && breach "runtime/$module: includes run back up among: $loops"
done

# OpenGL calls (gl, a capital, a parenthesis) outside comments: only the GL backend
# (runtime/d3d9/gl_*) and the host make them. bench/reference/ is left out: it is the demo
# frame drawn in plain OpenGL by hand, to weigh the runtime against; tests read pixels back.
for file in $(git ls-files '*.cpp' '*.h' | grep -v '^runtime/d3d9/gl_\|^runtime/host/\|^tests/\|^bench/reference/'); do
  calls=$(grep -nE '(^|[^A-Za-z0-9_])gl[A-Z][A-Za-z0-9]*\(' "$file" | grep -vE '^[0-9]+:\s*//')
  [ -n "$calls" ] && breach "$file: OpenGL called outside the GL backend, the host and the reference: $calls"
done

if [ "$breaches" -gt 0 ]; then
  echo "layout: $breaches breach(es)" >&2
  exit 1
fi
echo "layout: includes run downward and never back up inside a module; d3dx9 sees d3d9's public headers only; OpenGL is called only in the GL backend, the host and bench/reference"
