#!/usr/bin/env bash
# The web page in Debian's chromium: serves the page make web built on 127.0.0.1, makes the
# frames the headless machine draws, and runs page.test.js with node's test runner. Skipped
# (exit 77) where the page, chromium or the test's node modules are not there.
set -euo pipefail
page=$1 reference_tool=$2 picpack=$3
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "web_page: skipped: $*"; exit 77; }
[ -f "$page/crew.wasm" ] || skip "no page in $page (make web builds it)"
chromium=$(command -v chromium || true)
[ -n "$chromium" ] || skip "no chromium (scripts/setup installs it)"
[ -d "$here/node_modules/puppeteer-core" ] || skip "no puppeteer-core (scripts/setup: npm ci in tests/web)"

work=$(mktemp -d)
server=
cleanup() { [ -n "$server" ] && kill "$server" 2> /dev/null; rm -rf "$work"; }
trap cleanup EXIT
# A picture program of 16 colours in mode 12h, to drop on the page.
"$picpack" "$(dirname "$reference_tool")/../generated/picshow_picture.png" --depth 4 \
    --output "$work/SIXTEEN.EXE" > /dev/null
"$reference_tool" "$work" "$work/SIXTEEN.EXE"
# A port of the loopback's own that nothing holds.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server --bind 127.0.0.1 --directory "$page" "$port" > "$work/server.log" 2>&1 &
server=$!
for _ in $(seq 50); do
    python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/')" 2> /dev/null && break
    sleep 0.1
done
CREW_WEB_URL="http://127.0.0.1:$port/" CREW_REFERENCE="$work" CREW_CHROMIUM="$chromium" \
    node --test "$here/page.test.js"
