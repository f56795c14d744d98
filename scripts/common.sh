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

# Both scripts configure the one build folder with the same options, so that running one
# after the other rebuilds nothing; scripts/run only builds fewer targets.
TREL_CONFIGURE_OPTIONS=(-DCMAKE_BUILD_TYPE=Release -DTREL_BUILD_TESTS=ON -DTREL_WERROR=ON)

# A folder configured from another source tree, or one that CMake can no longer
# configure (an older layout of the project), is not patched up: the message says what
# to remove.
trel_check_build_dir() {
    local cache="$TREL_BUILD_DIR/CMakeCache.txt"
    [ -f "$cache" ] || return 0
    local home
    home="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")"
    if [ -n "$home" ] && [ "$(cd "$home" 2>/dev/null && pwd -P)" != "$(cd "$TREL_ROOT" && pwd -P)" ]; then
        echo "The build folder $TREL_BUILD_DIR belongs to the sources in $home." >&2
        echo "Remove it (rm -rf '$TREL_BUILD_DIR') or set TREL_BUILD_DIR to another folder." >&2
        exit 1
    fi
}

# trel_build [cmake options...]: configures and builds (only TREL_BUILD_TARGET when it is
# set); prints the wall time and the CPU time the build spent, so that every log shows
# its cost.
trel_build() {
    local start=$SECONDS
    trel_check_build_dir
    mkdir -p "$TREL_BUILD_DIR"
    # Two builds in one folder at once would write the same objects and precompiled
    # header; the second waits for the first.
    exec 9>"$TREL_BUILD_DIR/.trel-build.lock"
    if ! flock -n 9; then
        echo "Another build is running in $TREL_BUILD_DIR; waiting for it."
        flock 9
    fi
    # Ninja: make's own bookkeeping over some hundred targets cost minutes.
    # A build folder keeps the generator it was made with.
    local generator=()
    if [ ! -f "$TREL_BUILD_DIR/CMakeCache.txt" ] && command -v ninja >/dev/null; then
        generator=(-G Ninja)
    fi
    if ! cmake -S "$TREL_ROOT" -B "$TREL_BUILD_DIR" "${generator[@]}" "${TREL_CONFIGURE_OPTIONS[@]}" "$@"; then
        echo "Configuring $TREL_BUILD_DIR failed. If it was made by an older version of the" >&2
        echo "project, remove it (rm -rf '$TREL_BUILD_DIR') and run again." >&2
        exit 1
    fi
    local target=()
    if [ -n "${TREL_BUILD_TARGET:-}" ]; then
        target=(--target "$TREL_BUILD_TARGET")
    fi
    local times="$TREL_BUILD_DIR/.trel-build-times"
    /usr/bin/time -o "$times" -f "%U %S" cmake --build "$TREL_BUILD_DIR" --parallel "$TREL_JOBS" "${target[@]}"
    local user sys
    read -r user sys < "$times"
    flock -u 9
    echo "Build time: $((SECONDS - start)) s (CPU: ${user} s user, ${sys} s system)"
}

# trel_check_format: the project's own C++ sources must be as clang-format (the project's
# .clang-format) writes them; lists the files that differ and fails.
trel_check_format() {
    local list
    list="$(mktemp)"
    (cd "$TREL_ROOT" && { git ls-files -- src tests bench tools cmake 2>/dev/null \
        || find src tests bench tools cmake -type f; } | grep -E '\.(cpp|h|hpp)$') > "$list"
    local bad
    bad="$(cd "$TREL_ROOT" && xargs -a "$list" -n 64 -P "$TREL_JOBS" \
        clang-format --style=file --dry-run -Werror 2>&1 >/dev/null \
        | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u || true)"
    local count
    count="$(wc -l < "$list")"
    rm -f "$list"
    if [ -n "$bad" ]; then
        echo "These files differ from the project's formatting (clang-format -i <file>):" >&2
        printf '  %s\n' $bad >&2
        return 1
    fi
    echo "Formatting: $count sources as .clang-format writes them."
}
