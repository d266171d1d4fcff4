# Shared by the scripts beside it; sourced, not run.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# skip CI_STATUS REASON...: ends a script that cannot do its work on this system. The status is 77,
# which ctest and these scripts take for "skipped"; in CI it is CI_STATUS, 1 where the work is
# required and 0 where CI may go without it.
skip() {
    local in_ci=$1
    shift
    printf '%s\n' "$@" >&2
    [ "${CI:-}" != true ] || exit "$in_ci"
    exit 77
}

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs those of the Debian packages that are missing.
need() {
    local package missing=()
    for package; do
        [ "$(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null)" = installed ] ||
            missing+=("$package")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

need_build_tools() {
    need g++ cmake ninja-build libjsoncpp-dev libprotobuf-dev protobuf-compiler libboost-dev \
        libssl-dev
}

# build PRESET [TARGET...], configured also with the array configure_options if there is one
build() {
    local preset=$1
    shift
    cmake --preset "$preset" --log-level=WARNING -DQX_WARNINGS_AS_ERRORS="${CI:-OFF}" \
        ${configure_options[@]+"${configure_options[@]}"} >/dev/null
    cmake --build "build/$preset" --target "${@:-all}"
}
