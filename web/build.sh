#!/usr/bin/env bash
# Builds the browser version of the game into build-web/: index.html, resolute.js and
# resolute.wasm, and resolute.data (the whole content/ folder, packed).
#   web/build.sh            install what is missing, build, print how to play it
# The libraries it links (SDL2 and Box2D) are compiled once from Debian's
# source packages with Debian's emscripten and kept outside the repository in
# $RESOLUTE_WEB_CACHE (default ~/.cache/resolute-web), together with puppeteer-core from npm
# for the browser test. Nothing is fetched from anywhere but the package registries.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
CACHE="${RESOLUTE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/resolute-web}"
JOBS="${RESOLUTE_JOBS:-$(nproc 2>/dev/null || echo 2)}"
# The node on PATH may not see Debian's node modules, which emscripten's tools need.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

PACKAGES=(emscripten chromium cmake ninja-build libstb-dev nlohmann-json3-dev)
missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node and npm may come from elsewhere than Debian (a newer Node with its own npm): only a
# machine without them gets Debian's.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Debian's source packages of the libraries; apt checks them against the signed archive index.
SOURCES=(libsdl2 box2d)
mkdir -p "$CACHE/src"
need_sources=()
for pkg in "${SOURCES[@]}"; do
    ls "$CACHE/src/${pkg}_"*.dsc >/dev/null 2>&1 || need_sources+=("$pkg")
done
if [ ${#need_sources[@]} -gt 0 ]; then
    if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        # The same archive as the machine's own entry, for source packages.
        uris=$(grep -rhs '^URIs:' /etc/apt/sources.list.d/*.sources | head -n1 | sed 's/^URIs: *//')
        [ -n "$uris" ] || uris=http://deb.debian.org/debian
        suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
        printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
            "$uris" "$suite" | $sudo tee /etc/apt/sources.list.d/resolute-deb-src.sources >/dev/null
        $sudo apt-get update -qq
    fi
    (cd "$CACHE/src" && apt-get source --download-only -qq "${need_sources[@]}")
fi
# The upstream trees (the .orig tarballs; Debian's own patches only concern its packaging).
source_dir() {  # package, folder prefix of its tree
    local tree
    tree=$(find "$CACHE/src" -maxdepth 1 -type d -name "$2-[0-9]*" | sort | tail -n1)
    if [ -z "$tree" ]; then
        local tarball
        tarball=$(ls "$CACHE/src/$1_"*.orig.tar.* | grep -v '\.asc$' | head -n1)
        tar -xf "$tarball" -C "$CACHE/src"
        tree=$(find "$CACHE/src" -maxdepth 1 -type d -name "$2-[0-9]*" | sort | tail -n1)
    fi
    echo "$tree"
}
SDL2_SRC=$(source_dir libsdl2 SDL2)
BOX2D_SRC=$(source_dir box2d box2d)

# The libraries, rebuilt only when their recipe changes.
stamp="$CACHE/deps/.built-$(sha1sum web/deps/CMakeLists.txt | cut -c1-12)"
if [ ! -f "$stamp" ]; then
    step=$SECONDS
    rm -rf "$CACHE/deps-build" "$CACHE/deps"
    emcmake cmake -S web/deps -B "$CACHE/deps-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$CACHE/deps" -DSDL2_SOURCE="$SDL2_SRC" -DBOX2D_SOURCE="$BOX2D_SRC" >/dev/null
    cmake --build "$CACHE/deps-build" -j"$JOBS" --target SDL2 box2d >/dev/null
    cmake --install "$CACHE/deps-build" >/dev/null
    touch "$stamp"
    echo "web libraries: $((SECONDS - step)) s"
fi

# puppeteer-core for the browser test and benchmark (it drives Debian's chromium; it downloads
# no browser of its own).
if [ ! -d "$CACHE/node/node_modules/puppeteer-core" ]; then
    mkdir -p "$CACHE/node"
    [ -f "$CACHE/node/package.json" ] || echo '{"name":"resolute-web-test","private":true}' > "$CACHE/node/package.json"
    (cd "$CACHE/node" && PUPPETEER_SKIP_DOWNLOAD=1 npm install --silent --no-audit --no-fund puppeteer-core@24 >/dev/null)
fi

step=$SECONDS
emcmake cmake -S web -B build-web -G Ninja -DRESOLUTE_WEB_DEPS="$CACHE/deps" >/dev/null
cmake --build build-web -j"$JOBS"
echo "web build: $((SECONDS - step)) s"

size() { du -b "$1" | cut -f1; }
total=0
for f in index.html resolute-page.js resolute.js resolute.wasm resolute.data; do
    total=$((total + $(gzip -9c "build-web/$f" | wc -c)))
done
echo "download: $((total / 1024 / 1024)) MB compressed (gzip -9)"
cat <<EOT

The browser build is in build-web/. To play it:
    cd build-web && python3 -m http.server 8000
then open http://localhost:8000/ here, or from a phone or tablet on the same network
http://$(hostname -I 2>/dev/null | awk '{print $1}'):8000/ (landscape; the on-screen keys appear on touch screens).
EOT
