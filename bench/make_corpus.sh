#!/bin/bash
# Builds the benchmarks' corpus of real pages from the HTML documentation a Debian
# package installs: a page of about 50 MB (page50.html) and sites of 2,000 and
# 20,000 pages (site2000/, site20000/). The same package gives the same bytes:
# the pages are taken in byte order of their paths and copied whole.
#
#   bench/make_corpus.sh [folder]     (default: build/release/corpus)
#
# The benchmarks look for the corpus in build/release/corpus, or in the folder
# ORV_CORPUS names. bench/make_long_line_corpus.sh builds the same shapes from
# pages whose lines run long.
set -euo pipefail
. "$(dirname "$0")/corpus_lib.sh"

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

make_corpus
