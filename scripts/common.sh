# Shared by scripts/run and scripts/test: installs what is missing and builds.
set -euo pipefail

TREL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TREL_BUILD_DIR="${TREL_BUILD_DIR:-$TREL_ROOT/build}"
TREL_JOBS="${TREL_JOBS:-$(nproc)}"

trel_install_packages() {
    local missing=()
    local pkg
    for pkg in $(grep -v '^#' "$TREL_ROOT/scripts/packages.txt"); do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

trel_build() {
    local start=$SECONDS
    # Ninja: make's own bookkeeping over some three hundred targets cost minutes.
    # A build folder keeps the generator it was made with.
    local generator=()
    if [ ! -f "$TREL_BUILD_DIR/CMakeCache.txt" ] && command -v ninja >/dev/null; then
        generator=(-G Ninja)
    fi
    cmake -S "$TREL_ROOT" -B "$TREL_BUILD_DIR" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release "$@"
    cmake --build "$TREL_BUILD_DIR" --parallel "$TREL_JOBS"
    echo "Build time: $((SECONDS - start)) s"
}
