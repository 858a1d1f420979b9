#!/usr/bin/env bash
# Installs the build into a temporary root (DESTDIR), then plays the first level through with
# the installed game, started from an unrelated folder with no hint where its content is, and
# checks the desktop entry and the AppStream metainfo with their validators.
#
#   tests/install/install_test.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/resolute-install-XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >"$work/install.log" ||
    { cat "$work/install.log"; fail "cmake --install failed"; }
root="$work/root/usr"
app_id=org.resolute.Resolute

[ -x "$root/bin/resolute" ] || fail "no executable at bin/resolute"
[ -f "$root/share/resolute/build.json" ] || fail "no content at share/resolute"
for size in 16 32 48 64 128 256; do
    [ -f "$root/share/icons/hicolor/${size}x${size}/apps/$app_id.png" ] || fail "no ${size}px icon"
done

# The installed copy must not lean on the source or build folders: run it from elsewhere,
# without RESOLUTE_CONTENT, with a home of its own.
mkdir -p "$work/elsewhere" "$work/home"
cd "$work/elsewhere"
run() {
    env -u RESOLUTE_CONTENT HOME="$work/home" XDG_DATA_HOME="$work/home/data" \
        SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$root/bin/resolute" "$@"
}
version="$(run --version)"
[[ "$version" =~ ^resolute\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed \"$version\""

run --headless --scene Level1 --replay "$root/share/resolute/replays/level1.replay" \
    --trace "$work/trace.jsonl" >"$work/run.log" 2>&1 || { cat "$work/run.log"; fail "the installed game failed"; }
grep -q '"ev":"scene","name":"Level1"' "$work/trace.jsonl" || fail "Level1 never started"
# The recorded solution takes Pix through the exit: the next level comes up.
grep -q '"ev":"scene","name":"Level2"' "$work/trace.jsonl" || fail "Level1 was not finished"
if grep -q '"level":"error"' "$work/trace.jsonl"; then
    grep '"level":"error"' "$work/trace.jsonl" >&2
    fail "the installed game logged errors"
fi
[ -d "$work/home/data/Resolute/Resolute" ] || fail "no save folder in the player's data folder"

desktop-file-validate "$root/share/applications/$app_id.desktop" || fail "desktop entry invalid"
appstreamcli validate --no-net "$root/share/metainfo/$app_id.metainfo.xml" ||
    fail "metainfo invalid"
echo "install test: installed, played Level1 from $work/elsewhere, desktop entry and metainfo valid"
