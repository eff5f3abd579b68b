#!/usr/bin/env bash
# The file-access check names each planted bypass by path and line, passes what
# its allow list names with a reason, and fails on an entry no site needs.
set -uo pipefail
check=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/check_file_access
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

mkdir -p "$tree/platform" "$tree/shell/common" "$tree/tools/find" "$tree/tests/shell" "$tree/scripts"
cat > "$tree/shell/common/reads.cpp" <<'CPP'
// QFile f(name); f.open(QIODevice::ReadOnly) in a comment is no site.
#include <QSaveFile>
void reads(const QString &name)
{
    QFile page(name);
    page.open(QIODevice::ReadOnly);
    const QByteArray all = page.readAll();
    std::ifstream in("x");
    FILE *f = fopen("x", "r");
    const int fd = ::open("x", O_RDONLY | O_CLOEXEC);
    const char *s = "QFile(name).open(QIODevice::ReadOnly)";
    QFile(name).open(QIODevice::WriteOnly);
}
CPP
cat > "$tree/tools/find/writes.cpp" <<'CPP'
void writes(const QString &name)
{
    QSaveFile out(name);
    ::rename("a", "b");
    QFile::rename(name, name + ".old");
    QFile::copy(name, name + ".bak");
    const int fd = ::open("x", O_WRONLY | O_CREAT, 0600);
}
CPP
cat > "$tree/platform/member.h" <<'CPP'
class TReader { QFile FFile; };
CPP
cat > "$tree/platform/member.cpp" <<'CPP'
void TReader::start()
{
    FFile.open(
        QIODevice::ReadOnly);
}
CPP
# Test code is no product code.
printf 'void t() { QFile f("x"); f.open(QIODevice::ReadOnly); }\n' > "$tree/tests/shell/t.cpp"

expected="shell/common/reads.cpp:6: QFile opened for reading
shell/common/reads.cpp:7: readAll of a file
shell/common/reads.cpp:8: std::ifstream
shell/common/reads.cpp:9: fopen
shell/common/reads.cpp:10: ::open for reading
tools/find/writes.cpp:3: QSaveFile
tools/find/writes.cpp:4: rename
tools/find/writes.cpp:5: rename
tools/find/writes.cpp:6: QFile::copy
platform/member.cpp:3: QFile opened for reading"

out=$(bash "$check" "$tree")
[ $? -ne 0 ] || fail "the planted bypasses passed"
[ "$(sort <<<"$out")" = "$(sort <<<"$expected")" ] || fail "the sites named:
$out
expected:
$expected"

# Allowed with a reason: those pass; an entry with no reason, and one that no site needs, fail.
cat > "$tree/scripts/check_file_access.allow" <<'ALLOW'
# path | what | reason
shell/common/reads.cpp | QFile opened for reading | a planted site, allowed
shell/common/reads.cpp | readAll of a file | a planted site, allowed
shell/common/reads.cpp | std::ifstream | a planted site, allowed
shell/common/reads.cpp | fopen | a planted site, allowed
shell/common/reads.cpp | ::open for reading | a planted site, allowed
tools/find/writes.cpp | QSaveFile | a planted site, allowed
tools/find/writes.cpp | rename | a planted site, allowed
tools/find/writes.cpp | QFile::copy | a planted site, allowed
platform/member.cpp | QFile opened for reading | a planted site, allowed
ALLOW
out=$(bash "$check" "$tree") || fail "allowed sites still fail: $out"
printf 'tools/find/gone.cpp | rename | no longer there\nplatform/member.cpp | fopen |\n' >> "$tree/scripts/check_file_access.allow"
out=$(bash "$check" "$tree")
[ $? -ne 0 ] || fail "a stale entry and one without a reason passed"
grep -q 'check_file_access.allow:11: no site needs "tools/find/gone.cpp | rename" any more' <<<"$out" || fail "stale entry: $out"
grep -q 'check_file_access.allow:12: an entry is "path | what | reason"' <<<"$out" || fail "entry without a reason: $out"

# The real tree passes; a copy of it with each kind planted fails on just those.
root=$(cd "$(dirname "$check")/.." && pwd)
real="$tree/real"
mkdir -p "$real"
(cd "$root" && git ls-files -z 2>/dev/null | xargs -0 cp --parents -t "$real" 2>/dev/null) ||
    (cd "$root" && tar --exclude=./build --exclude=./.git -cf - . | tar -xf - -C "$real")
out=$(bash "$check" "$real") || fail "the tree itself fails: $out"
cp "$tree/shell/common/reads.cpp" "$real/shell/common/planted_reads.cpp"
cp "$tree/tools/find/writes.cpp" "$real/tools/find/planted_writes.cpp"
out=$(bash "$check" "$real")
[ $? -ne 0 ] || fail "bypasses planted in the tree passed"
planted=$(sed -e 's#^shell/common/reads.cpp#shell/common/planted_reads.cpp#' \
              -e 's#^tools/find/writes.cpp#tools/find/planted_writes.cpp#' -e '/^platform\/member/d' <<<"$expected")
[ "$(sort <<<"$out")" = "$(sort <<<"$planted")" ] || fail "the sites named in the tree:
$out
expected:
$planted"

[ $status -eq 0 ] && echo "the file-access check names every kind of bypass"
exit $status
