#!/bin/bash
# Builds a second corpus for the benchmarks, of real pages whose lines run long:
# the standard library's API pages that Debian's rust-doc package installs
# (alloc, core, proc_macro, std, test), in the shapes bench/make_corpus.sh
# builds: page50.html of about 50 MB, the sites site2000/ and site20000/, and
# page50.rows, the lines whose keys are timed.
#
#   bench/make_long_line_corpus.sh [folder]     (default: build/release/corpus-long)
#
# Run a benchmark on it with ORV_CORPUS set to the folder.
set -euo pipefail
. "$(dirname "$0")/corpus_lib.sh"

out=${1:-build/release/corpus-long}
docs=/usr/share/doc/rust-doc/html
if [ ! -d "$docs/std" ]; then
    echo "make_long_line_corpus: no API pages under $docs; install rust-doc (apt-get install rust-doc)" >&2
    exit 1
fi

export LC_ALL=C
list=$(mktemp)
trap 'rm -f "$list"' EXIT
(cd "$docs" && find -L alloc core proc_macro std test -type f -name '*.html' -size +0 | sort) >"$list"
count=$(wc -l <"$list")
echo "make_corpus: $count pages from $docs"

make_corpus

echo "make_corpus: the targets on this corpus (bench_real_page, bench_find_engine,"
echo "bench_find_in_files, bench_colouring print each one's ratio to its floor):"
while read -r name line chars; do
    case $name in
        longest) echo "    key inside line $line ($chars characters): <= 100 us" ;;
        first20000) echo "    key inside line $line ($chars characters): <= 50 us" ;;
        *) echo "    key + recolour on line $line ($chars characters): <= 50 us" ;;
    esac
done <"$out/page50.rows"
cat <<'TEXT'
    find in files over site20000: peak <= 200 MB (benchmark), <= 300 MB (program); <= 3x rg --count-matches
    replace-all on page50.html and on its first 5 MB: <= 3x QString::replace; undo, redo <= 2x
    Find Next through the find dialog: <= 3x grep -o -F
    full colouring: >= 300 MB/s
    load with colouring <= 0.3x QScintilla; <= 3.1 bytes a byte of the page
TEXT
