#!/bin/bash
# Builds the benchmarks' corpus of real pages from the HTML documentation a Debian
# package installs: a page of about 50 MB (page50.html) and sites of 2,000 and
# 20,000 pages (site2000/, site20000/). The same package gives the same bytes:
# the pages are taken in byte order of their paths and copied whole.
#
#   bench/make_corpus.sh [folder]     (default: build/release/corpus)
#
# The benchmarks look for the corpus in build/release/corpus, or in the folder
# ORV_CORPUS names.
set -euo pipefail

out=${1:-build/release/corpus}
docs=""
for d in /usr/share/doc/python3.11/html /usr/share/doc/python3.11-doc/html \
         /usr/share/doc/libstdc++-12-doc/html; do
    if [ -d "$d" ]; then
        docs=$d
        break
    fi
done
if [ -z "$docs" ]; then
    echo "make_corpus: no HTML documentation found; install python3.11-doc (apt-get install python3.11-doc)" >&2
    exit 1
fi

export LC_ALL=C
list=$(mktemp)
trap 'rm -f "$list"' EXIT
(cd "$docs" && find -L . -type f -name '*.html' -size +0 | sed 's|^\./||' | sort) >"$list"
count=$(wc -l <"$list")
if [ "$count" -eq 0 ]; then
    echo "make_corpus: no pages under $docs" >&2
    exit 1
fi
echo "make_corpus: $count pages from $docs"

mkdir -p "$out"

# The page: whole documents one after another until it holds 50 MB.
page="$out/page50.html"
target=$((50 * 1024 * 1024))
: >"$page.part"
size=0
while [ "$size" -lt "$target" ]; do
    while IFS= read -r f; do
        cat "$docs/$f" >>"$page.part"
        size=$(stat -c %s "$page.part")
        [ "$size" -ge "$target" ] && break
    done <"$list"
done
mv "$page.part" "$page"
echo "make_corpus: $page, $size bytes, $(wc -l <"$page") lines"

# A site of n pages: the documents in order, again and again, the k-th round in
# a folder of its own so the names stay those of the documents.
make_site() {
    local n=$1 dir="$out/site$1"
    if [ -f "$dir/.complete" ]; then
        echo "make_corpus: $dir already built"
        return
    fi
    rm -rf "$dir"
    mkdir -p "$dir"
    local made=0 round=0
    while [ "$made" -lt "$n" ]; do
        local base="$dir/r$round"
        while IFS= read -r f && [ "$made" -lt "$n" ]; do
            mkdir -p "$base/$(dirname "$f")"
            cp "$docs/$f" "$base/$f"
            made=$((made + 1))
        done <"$list"
        round=$((round + 1))
    done
    touch "$dir/.complete"
    echo "make_corpus: $dir, $made pages, $(du -sb "$dir" | cut -f1) bytes"
}
make_site 2000
make_site 20000
