#!/bin/bash
# Builds a third corpus for the benchmarks, of minified pages: the Python
# documentation pages bench/make_corpus.sh takes, each with Debian's minified
# jQuery and Bootstrap 5 inline (the style sheet in a <style> in its head, the
# two scripts in <script> elements before its body's end) and its line ends
# removed, one page after another:
#   line1.html, line10.html, line50.html   one line of about 1, 10 and 50 MB
#   page50x5.html                          about 50 MB in 5 lines
#   page50x5-open.html                     the same after a <script> left open:
#                                          every "</script" written "<\/script"
#   page50x5-closed.html                   the same with that <script> closed
# The same packages give the same bytes.
#
#   bench/make_minified_corpus.sh [folder]     (default: build/release/corpus-minified)
#
# The pages are large: put the folder where there is room, and delete it after.
# The benchmarks read it from ORV_MINIFIED_CORPUS (bench_minified_pages).
set -euo pipefail

out=${1:-build/release/corpus-minified}
docs=""
for d in /usr/share/doc/python3.11/html /usr/share/doc/python3.11-doc/html; do
    if [ -d "$d" ]; then
        docs=$d
        break
    fi
done
jquery=/usr/share/javascript/jquery/jquery.min.js
bootstrap=/usr/share/javascript/bootstrap5/js/bootstrap.min.js
css=/usr/share/javascript/bootstrap5/css/bootstrap.min.css
if [ -z "$docs" ]; then
    echo "make_minified_corpus: no HTML documentation found; install python3.11-doc" >&2
    exit 1
fi
for f in "$jquery" "$bootstrap" "$css"; do
    if [ ! -f "$f" ]; then
        echo "make_minified_corpus: $f is missing; install libjs-jquery and libjs-bootstrap5" >&2
        exit 1
    fi
done

mkdir -p "$out"
export LC_ALL=C
python3 - "$docs" "$out" "$jquery" "$bootstrap" "$css" <<'PY'
import os, sys

docs, out, jquery, bootstrap, css = sys.argv[1:6]
MB = 1024 * 1024

def flat(data):
    return data.replace(b'\r', b'').replace(b'\n', b'')

script = b'<script>' + flat(open(jquery, 'rb').read()) + b'</script><script>' + \
    flat(open(bootstrap, 'rb').read()) + b'</script>'
style = b'<style>' + flat(open(css, 'rb').read()) + b'</style>'

paths = []
for root, _, files in os.walk(docs, followlinks=True):
    for name in files:
        if name.endswith('.html'):
            paths.append(os.path.join(root, name))
paths.sort(key=lambda p: os.path.relpath(p, docs).encode())

def pages():
    # The documents in byte order of their paths, again and again.
    while True:
        for path in paths:
            page = flat(open(path, 'rb').read())
            if not page:
                continue
            head = page.find(b'</head>')
            page = page[:head] + style + page[head:] if head >= 0 else style + page
            body = page.rfind(b'</body>')
            page = page[:body] + script + page[body:] if body >= 0 else page + script
            yield page

def line(size, source):
    parts, total = [], 0
    while total < size:
        page = next(source)
        parts.append(page)
        total += len(page)
    return b''.join(parts)

def write(name, data):
    with open(os.path.join(out, name + '.part'), 'wb') as f:
        f.write(data)
    os.replace(os.path.join(out, name + '.part'), os.path.join(out, name))
    print('make_minified_corpus: %s/%s, %d bytes, %d lines' % (out, name, len(data), data.count(b'\n')))

for mb in (1, 10, 50):
    write('line%d.html' % mb, line(mb * MB, pages()) + b'\n')
source = pages()
lines = [line(10 * MB, source) for _ in range(5)]
write('page50x5.html', b'\n'.join(lines) + b'\n')
body = b'\n'.join(l.replace(b'</script', b'<\\/script') for l in lines) + b'\n'
write('page50x5-open.html', b'<script>\n' + body)
write('page50x5-closed.html', b'<script></script>\n' + body)
PY
cat <<'TEXT'
make_minified_corpus: the targets on this corpus (bench_minified_pages prints each ratio):
    key in the middle of each line: <= 100 us (lines of a MB or more), <= 50 us elsewhere
    replace-all on page50x5.html: <= 3x QString::replace; undo, redo <= 2x
    replace-all on page50x5-open.html: <= 3x the same on page50x5-closed.html
TEXT
