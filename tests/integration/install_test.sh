#!/bin/sh
# The installed tree as a host sees it: installs the build into a temporary
# DESTDIR, checks the versioned library and its SONAME, builds
# tools/example_host.c against the installed tree twice (through pkg-config,
# and through find_package in a small CMake project), runs both and the
# installed tool, and compares the hosts' output with the in-tree host's.
#
# Arguments: build directory, install prefix, library directory under the
# prefix, version (major.minor.patch), C compiler, cmake, the example host's
# source, the in-tree example host.
set -eu
build=$1 prefix=$2 libdir=$3 version=$4 cc=$5 cmake=$6 host_source=$7 reference=$8
major=${version%%.*}

work=$(mktemp -d /tmp/siminput-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
root=$work/root
tree=$root$prefix
fail() {
    echo "install test: $*" >&2
    exit 1
}

DESTDIR=$root "$cmake" --install "$build" --strip > "$work/install.log" || fail "cmake --install failed: $(cat "$work/install.log")"

for file in include/siminput.h bin/siminput "$libdir/libsiminput.so.$version" "$libdir/pkgconfig/siminput.pc" \
    "$libdir/cmake/siminput/siminputConfig.cmake" "$libdir/cmake/siminput/siminputConfigVersion.cmake" \
    "$libdir/cmake/siminput/siminputTargets.cmake" share/siminput/service_times.txt; do
    [ -f "$tree/$file" ] || fail "$file is not installed"
done
[ "$(readlink "$tree/$libdir/libsiminput.so.$major")" = "libsiminput.so.$version" ] ||
    fail "libsiminput.so.$major does not name libsiminput.so.$version"
[ "$(readlink "$tree/$libdir/libsiminput.so")" = "libsiminput.so.$major" ] ||
    fail "libsiminput.so does not name libsiminput.so.$major"
soname=$(readelf -d "$tree/$libdir/libsiminput.so.$version" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = "libsiminput.so.$major" ] || fail "the SONAME is '$soname', not libsiminput.so.$major"
# Installed as `make install` installs it: stripped of its debugging sections.
! readelf -S "$tree/$libdir/libsiminput.so.$version" | grep -q '\.debug_' || fail "the installed library is not stripped"

"$reference" > "$work/expected.txt"
[ -s "$work/expected.txt" ] || fail "the in-tree example host printed nothing"

# Through pkg-config: the .pc file holds the final paths, the sysroot puts
# them under DESTDIR.
flags=$(PKG_CONFIG_LIBDIR="$tree/$libdir/pkgconfig" PKG_CONFIG_SYSROOT_DIR="$root" \
    PKG_CONFIG_ALLOW_SYSTEM_CFLAGS=1 PKG_CONFIG_ALLOW_SYSTEM_LIBS=1 pkg-config --cflags --libs siminput) ||
    fail "pkg-config does not know siminput"
# shellcheck disable=SC2086
"$cc" -std=c99 -Wall -Wextra -Werror -o "$work/host_pkgconfig" "$host_source" $flags ||
    fail "the example host does not build with: $flags"
LD_LIBRARY_PATH="$tree/$libdir" "$work/host_pkgconfig" > "$work/pkgconfig.txt" || fail "the pkg-config host failed"
cmp -s "$work/expected.txt" "$work/pkgconfig.txt" || fail "the pkg-config host printed other numbers"

# Through find_package: the few lines a CMake project needs.
mkdir "$work/project"
cp "$host_source" "$work/project/example_host.c"
cat > "$work/project/CMakeLists.txt" << 'EOF'
cmake_minimum_required(VERSION 3.24)
project(example_host C)
find_package(siminput REQUIRED)
add_executable(example_host example_host.c)
target_link_libraries(example_host PRIVATE siminput::siminput)
EOF
"$cmake" -S "$work/project" -B "$work/project/build" -DCMAKE_C_COMPILER="$cc" -DCMAKE_PREFIX_PATH="$tree" \
    > "$work/configure.log" 2>&1 || fail "the CMake project does not configure: $(cat "$work/configure.log")"
grep -qx "siminput_DIR:PATH=$tree/$libdir/cmake/siminput" "$work/project/build/CMakeCache.txt" ||
    fail "find_package found another siminput: $(grep siminput_DIR "$work/project/build/CMakeCache.txt")"
"$cmake" --build "$work/project/build" > "$work/build.log" 2>&1 ||
    fail "the CMake project does not build: $(cat "$work/build.log")"
"$work/project/build/example_host" > "$work/cmake.txt" || fail "the CMake host failed"
cmp -s "$work/expected.txt" "$work/cmake.txt" || fail "the CMake host printed other numbers"

# The installed tool finds the installed library beside it and, given no
# FILE, the installed sample.
runpath=$(readelf -d "$tree/bin/siminput" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
[ "$runpath" = "\$ORIGIN/../$libdir" ] || fail "the tool's run path is '$runpath'"
drawn=$(cd "$work" && "$tree/bin/siminput" sample uniform --lower 2 --upper 4 -n 1) || fail "the installed tool failed"
[ "$drawn" = 3.4259106431605613 ] || fail "the installed tool drew $drawn"
(cd "$work" && "$tree/bin/siminput" fit --csv > "$work/fit.csv" 2> "$work/fit.err") ||
    fail "the installed tool does not fit its shipped sample: $(cat "$work/fit.err")"
grep -q "share/siminput/service_times.txt" "$work/fit.err" || fail "the tool fitted another sample: $(cat "$work/fit.err")"
echo "install test: the installed tree builds and runs both hosts and the tool"
