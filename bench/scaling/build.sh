#!/usr/bin/env bash
# Builds the scaling series' map from scaling.txt with the level builder (tools/levels/build.py)
# into scaling.tmj and scaling.json here. The builder writes into a content folder: it gets a
# scratch one holding only what it reads, so the shipped content and build list stay untouched.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/levels/tilesets" "$scratch/scenes"
cp "$root/content/levels/tilesets/elements.tsj" "$scratch/levels/tilesets/"
echo '{ "format": 1, "scenes": [] }' > "$scratch/build.json"
/usr/bin/python3 "$root/tools/levels/build.py" --content "$scratch" "$here/scaling.txt"
# The builder names its source by the shipped levels' place; this one lives here.
for f in levels/level99.tmj:scaling.tmj scenes/Level99.json:scaling.json; do
    sed 's|tools/levels/src/level99.txt|bench/scaling/scaling.txt|' "$scratch/${f%%:*}" > "$here/${f##*:}"
done
