# The steps both corpus scripts share: sourced by bench/make_corpus.sh and
# bench/make_long_line_corpus.sh, each of which sets docs (the folder the pages
# come from), list (their paths under it, in byte order, one a line) and out.

# The page: whole documents one after another until it holds 50 MB.
make_page() {
    local page="$out/page50.html" target=$((50 * 1024 * 1024)) size=0 f
    : >"$page.part"
    while [ "$size" -lt "$target" ]; do
        while IFS= read -r f; do
            cat "$docs/$f" >>"$page.part"
            size=$(stat -c %s "$page.part")
            [ "$size" -ge "$target" ] && break
        done <"$list"
    done
    mv "$page.part" "$page"
    echo "make_corpus: $page, $size bytes, $(wc -l <"$page") lines"
}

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
    local made=0 round=0 total take
    total=$(wc -l <"$list")
    while [ "$made" -lt "$n" ]; do
        local base="$dir/r$round"
        take=$((n - made))
        [ "$take" -gt "$total" ] && take=$total
        mkdir -p "$base"
        # One tar a round, not a cp a page: the sites have thousands of pages.
        head -n "$take" "$list" | tar -C "$docs" -chf - -T - | tar -C "$base" -xf -
        made=$((made + take))
        round=$((round + 1))
    done
    touch "$dir/.complete"
    echo "make_corpus: $dir, $made pages, $(du -sb "$dir" | cut -f1) bytes"
}

# The page's lines the benchmarks time keys on, picked by rule and written to
# page50.rows ("name line characters", lines counted from 1, characters as the
# editor counts them): the longest line, the first of at least 20,000
# characters, the first of 1,800 to 2,047 characters and the first such after
# the page's middle line. A rule no line meets gives no entry.
pick_rows() {
    local page="$out/page50.html"
    python3 - "$page" >"$out/page50.rows" <<'PY'
import sys
longest = (0, 0)
first_long = None
short = []
lengths = []
with open(sys.argv[1], 'rb') as f:
    for number, raw in enumerate(f, 1):
        line = raw.rstrip(b'\n').rstrip(b'\r')
        text = line.decode('utf-8', 'replace')
        n = len(text.encode('utf-16-le')) // 2
        lengths.append(n)
        if n > longest[1]:
            longest = (number, n)
        if first_long is None and n >= 20000:
            first_long = (number, n)
middle = len(lengths) // 2
for start in (0, middle):
    for i in range(start, len(lengths)):
        if 1800 <= lengths[i] <= 2047:
            short.append((i + 1, lengths[i]))
            break
print('longest %d %d' % longest)
if first_long:
    print('first20000 %d %d' % first_long)
for name, row in zip(('top1800', 'middle1800'), short):
    print('%s %d %d' % (name, row[0], row[1]))
PY
    echo "make_corpus: $out/page50.rows, the lines to time:"
    sed 's/^/    /' "$out/page50.rows"
}

# The whole corpus into out.
make_corpus() {
    mkdir -p "$out"
    make_page
    make_site 2000
    make_site 20000
    pick_rows
}
