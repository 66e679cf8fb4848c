#!/usr/bin/env bash
# Shows what adding a digest takes: in a copy of the tree, adds COUNT made-up
# digests (toy1, toy2, ...) exactly as a new digest is added, and nothing else:
#   - its module, hashes/TOYn.h (header-only here, so the build lists no new file);
#   - its row in hashes/Family.h (and the module's #include);
#   - its known answers, tests/data/toyn.vec (from its own output: it is made up);
#   - its name and its list-file name in the lists of man/digestsum.1, and the
#     list-file name in the desktop's type of checksum lists, data/digestpad-lists.xml.
# Then builds the copy and runs every test but the long ones, on Linux and on
# the 32-bit Windows build (under wine). The windows, the oracles, the fuzz
# target, the benchmarks, the tests' lists of names, the help texts and the
# completion take the new rows from the family.
#   tests/add-digest.sh [COUNT] [JOBS]     (default: 2 digests, 6 jobs)
# ADD_DIGEST_PRESETS names the builds (default: "release windows-i686").
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-2}
jobs=${2:-6}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The tree as git knows it, with the work in progress.
(cd "$src" && git ls-files -z --cached --others --exclude-standard |
  xargs -0 sh -c 'for f; do [ -e "$f" ] && cp --parents -- "$f" "$0"; done' "$work")

changed=()
for n in $(seq 1 "$count"); do
  name=toy$n
  Name=Toy$n
  NAME=TOY$n
  cat >"$work/hashes/$NAME.h" <<EOF
// $NAME: a made-up digest (16 bytes of 64-byte blocks) that only shows what a
// new digest of the family needs.
#pragma once

#include <bit>
#include <memory>

#include "hashes/HashEngine.h"
#include "platform/Endian.h"

namespace hashes {

inline void ${Name}Compress(std::uint32_t* state, const std::uint8_t* block) {
  for (int i = 0; i < 16; ++i) {
    std::uint32_t& word = state[i % 4];
    word = std::rotl(word ^ platform::LoadLe32(block + 4 * i), 7) + 0x9E3779B9u * (i + $n);
  }
}

struct ${Name}Traits {
  using Fields = CountFirstFields<std::uint32_t, 4, 64>;
  static constexpr std::uint8_t kMarker = 0x80;
  static constexpr ByteOrder kByteOrder = ByteOrder::kLittle;
  static constexpr std::size_t kDigestSize = 16;
  static constexpr std::uint32_t kInitialState[4] = {0x01234567u * $n, 0x89ABCDEF, 0xFEDCBA98,
                                                     0x76543210};
  static void Compress(std::uint32_t* state, const std::uint8_t* block) {
    ${Name}Compress(state, block);
  }
};

class ${Name}Hash final : public HashEngine<${Name}Traits> {};
inline constexpr auto New${Name}Hash = NewHash<${Name}Hash>;

}  // namespace hashes
EOF
  changed+=("hashes/$NAME.h")

  # The row, the last of the default set (before the extra rows), and the
  # module's #include.
  python3 - "$work/hashes/Family.h" "$name" "$Name" "$NAME" <<'EOF'
import re, sys
path, name, Name, NAME = sys.argv[1:]
s = open(path).read()
includes = list(re.finditer(r'#include "hashes/[A-Z0-9]+\.h"\n', s))
s = s[:includes[-1].end()] + f'#include "hashes/{NAME}.h"\n' + s[includes[-1].end():]
start = s.index("inline constexpr std::tuple kFamily = {")
end = s.index("\n};", start)
# Before the first extra row, and the comment lines above it.
extra = s.find(".extra = true", start, end)
if extra != -1:
    end = s.rfind("\n    Member<", start, extra)
    while s.rfind("\n", start, end) != -1 and s[s.rfind("\n", start, end) + 1:end].lstrip().startswith("//"):
        end = s.rfind("\n", start, end)
row = f'''
    Member<{Name}Hash, New{Name}Hash>({{
        .name = "{name}", .label = "{NAME}",
        .tags = "{NAME}",
        .listNames = "*.{name}",
        .nsPerByte = 1.0, .extra = true}}),'''
s = s[:end] + row + s[end:]
open(path, "w").write(s)
EOF

  # The name at the end of the manual page's list of the digests past the ten.
  python3 - "$work/man/digestsum.1" "$name" <<'EOF'
import sys
path, name = sys.argv[1:]
lines = open(path).read().split("\n")
end = next(i for i, line in enumerate(lines) if "names every one of them" in line)
last = max(i for i in range(end) if lines[i].startswith(".BR ") and lines[i].endswith(" ,"))
lines[last] = lines[last][: -len(" ,")] + f' ", " {name} ,'
open(path, "w").write("\n".join(lines))
EOF
  grep -q "\" $name ," "$work/man/digestsum.1" || { echo "man/digestsum.1: no list to add $name to"; exit 1; }
  # Its list-file name among those that name an untagged list's algorithm.
  sed -i "/^and the coreutils names\$/i .IR *.$name ," "$work/man/digestsum.1"
  grep -q "^\.IR \*\.$name ,\$" "$work/man/digestsum.1" || { echo "man/digestsum.1: no list-file names to add *.$name to"; exit 1; }
  sed -i "s|^    <glob pattern=\"\*.tiger\"/>\$|&\n    <glob pattern=\"*.$name\"/>|" "$work/data/digestpad-lists.xml"
  grep -q "<glob pattern=\"\*\.$name\"/>" "$work/data/digestpad-lists.xml" || { echo "data/digestpad-lists.xml: no globs to add *.$name to"; exit 1; }
done
changed+=("hashes/Family.h" "man/digestsum.1" "data/digestpad-lists.xml")

cd "$work"
presets=${ADD_DIGEST_PRESETS:-release windows-i686}
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" >build.log 2>&1 || { tail -40 build.log; exit 1; }

# The known answers: a made-up digest's are its own output (a real one's come
# from its standard), in the .vec form.
for n in $(seq 1 "$count"); do
  name=toy$n
  {
    echo "# TOY$n: made up; its own digests."
    echo "[$name]"
    for message in "" a abc "message digest" "$(printf '%080d' 0)"; do
      echo "Ascii =${message:+ $message}"
      echo "Out = $(printf %s "$message" | build/release/apps/digestsum/digestsum -a "$name" | cut -d' ' -f1)"
      echo
    done
  } >"tests/data/$name.vec"
  changed+=("tests/data/$name.vec")
done

echo "Files added or changed for $count more digest(s):"
printf '  %s\n' "${changed[@]}"
for preset in $presets; do
  echo "== $preset"
  if [ "$preset" != release ]; then
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs" >"build-$preset.log" 2>&1 ||
      { tail -40 "build-$preset.log"; exit 1; }
  fi
  ctest --preset "$preset" -j "$jobs" -LE long --output-on-failure
done
