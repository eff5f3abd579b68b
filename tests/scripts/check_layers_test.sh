#!/usr/bin/env bash
# The include check refuses every forbidden form in a small tree and passes the allowed ones.
set -uo pipefail
check=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/check_layers
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

put() { mkdir -p "$tree/$(dirname "$1")"; printf '%s\n' "${@:2}" > "$tree/$1"; }
for h in platform/p.h editor/text/t.h editor/scheme/s.h editor/search/r.h editor/control/c.h \
         shell/common/c.h shell/window/w.h aids/esi/e.h tools/find/f.h app/a.h wizards/z.h settings_dialog/d.h; do
  put "$h" "#pragma once"
done

# file, include line: each one is refused.
bad=(
  "platform/bad.cpp|#include \"shell/common/c.h\""
  "editor/text/bad.cpp|#include \"editor/control/c.h\""
  "editor/scheme/bad.cpp|#include \"editor/search/r.h\""
  "editor/control/bad.cpp|#include \"shell/common/c.h\""
  "shell/common/bad.cpp|#include \"shell/window/w.h\""
  "shell/common/bad2.cpp|#include \"../window/w.h\""
  "shell/window/bad.cpp|#include \"aids/esi/e.h\""
  "aids/esi/bad.cpp|#include \"tools/find/f.h\""
  "aids/esi/bad2.cpp|#include \"platform/../shell/window/w.h\""
  "aids/esi/bad3.cpp|#include \"../../shell/window/w.h\""
  "tools/find/bad.cpp|#include \"../../aids/esi/e.h\""
  "tools/find/bad2.cpp|#include <app/a.h>"
  "tools/find/bad3.cpp|  #  include \"shell/window/w.h\""
  "wizards/bad.cpp|#include \"shell/common/c.h\""
  "settings_dialog/bad.cpp|#include \"editor/text/t.h\""
  "app/bad.cpp|#include \"app/a.h\""
)
good=(
  "aids/esi/good.cpp|#include \"shell/common/c.h\"|#include \"platform/p.h\"|#include \"e.h\"|#include <QString>"
  "tools/find/good.cpp|#include \"shell/common/../common/c.h\"|#include \"editor/control/c.h\""
  "shell/window/good.cpp|#include \"shell/common/c.h\"|#include \"w.h\""
  "wizards/good.cpp|#include \"platform/p.h\"|#include \"z.h\""
  "app/main.cpp|#include \"shell/window/w.h\"|#include \"aids/esi/e.h\"|#include \"tools/find/f.h\""
)
for row in "${bad[@]}" "${good[@]}"; do
  IFS='|' read -r -a parts <<<"$row"
  put "${parts[0]}" "${parts[@]:1}"
done

out=$(bash "$check" "$tree"); rc=$?
failed=0
[ $rc -eq 1 ] || { echo "expected exit status 1, got $rc"; failed=1; }
for row in "${bad[@]}"; do
  file=${row%%|*}
  grep -q "layer violation: $file:" <<<"$out" || { echo "not refused: $row"; failed=1; }
done
for row in "${good[@]}"; do
  file=${row%%|*}
  grep -q "layer violation: $file:" <<<"$out" && { echo "refused but allowed: $row"; failed=1; }
done
count=$(grep -c "layer violation" <<<"$out")
[ "$count" -eq "${#bad[@]}" ] || { echo "expected ${#bad[@]} violations, got $count"; echo "$out"; failed=1; }
[ $failed -eq 0 ] && echo "check_layers: ${#bad[@]} forbidden forms refused, ${#good[@]} allowed files passed"
exit $failed
