#!/usr/bin/env bash
# The install and package checks of tests/packaging, one step per call:
#   packaging_test.sh install    cmake --install of the build tree into a staging prefix
#   packaging_test.sh layout     the staged tree: files, SONAME, no Qt in the library, no test files
#   packaging_test.sh consumers  a C consumer built against the staging tree with pkg-config and
#                                one with find_package (run in a lab by consumer_lab_test)
#   packaging_test.sh deb        the Debian packages built with CPack from the build tree
#   packaging_test.sh unpack     the packages unpacked with dpkg -x (the library's alone, and all)
#   packaging_test.sh deb-check  their contents, dependencies, lintian, no maintainer scripts or
#                                conffiles; unpacked: --version, man -l, printscout.pc's prefix
#   packaging_test.sh deb-remove the packages installed into a scratch dpkg root and removed
#                                again: nothing is left for a purge
# Settings come from the environment (tests/packaging/CMakeLists.txt): PS_BUILD, PS_SOURCE,
# PS_WORK, PS_VERSION, PS_LIBDIR, PS_MODULEDIR, PS_DATADIR, PS_BINDIR, PS_MANDIR, PS_INCLUDEDIR,
# PS_QT (ON/OFF). Nothing is installed into the machine itself.
set -euo pipefail
step=$1
stage="$PS_WORK/stage"
unset PRINTSCOUT_MODULE_PATH LD_LIBRARY_PATH

fail() { echo "FAIL: $*" >&2; exit 1; }
has_file() { [ -e "$1" ] || [ -L "$1" ] || fail "missing $1"; }

# The NEEDED entries of an ELF file, one a line.
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }

# Fails when the library (or anything it pulls in) needs Qt or a display library.
check_no_qt() {
  local lib=$1
  if needed "$lib" | grep -iE 'qt|xcb|libX|libGL'; then fail "$lib needs Qt or X"; fi
  if ldd "$lib" | grep -iE 'libqt|xcb|libX11|libGL'; then fail "$lib pulls in Qt or X"; fi
}

# Every file of a tree (relative) must match one of the patterns of an installed layout; the
# lab, tests, benchmarks and fuzz targets have no place in it.
check_only_installed_files() {
  local root=$1 prefix=${2:+$2/} file bad=0
  local patterns=(
    "$prefix$PS_INCLUDEDIR/printscout/printscout.h" "$prefix$PS_INCLUDEDIR/printscout/store.h"
    "$prefix$PS_LIBDIR/libprintscout.so" "$prefix$PS_LIBDIR/libprintscout.so.*"
    "$prefix$PS_MODULEDIR/*.so"
    "$prefix$PS_MODULEDIR/libprintscout-platform.so.*" "$prefix$PS_MODULEDIR/libprintscout-ui.so.*"
    "$prefix$PS_LIBDIR/pkgconfig/printscout.pc" "$prefix$PS_LIBDIR/cmake/printscout/*.cmake"
    "$prefix$PS_BINDIR/printscout" "$prefix$PS_MANDIR/man1/printscout.1.gz"
    "$prefix$PS_DATADIR/bash-completion/completions/printscout"
    "$prefix$PS_DATADIR/printscout/*" "$prefix$PS_DATADIR/doc/*printscout*/copyright"
    "$prefix$PS_DATADIR/doc/*printscout*/changelog.gz")
  while IFS= read -r file; do
    local ok=0 p
    for p in "${patterns[@]}"; do
      # shellcheck disable=SC2053
      [[ $file == $p ]] && { ok=1; break; }
    done
    [ "$ok" = 1 ] || { echo "unexpected file: $file" >&2; bad=1; }
    if [[ $file =~ (^|/)(tests?|lab|bench|fuzz)(/|$)|_test|selftest|lab-helper|CALWIN32 ]]; then
      echo "test file in the install: $file" >&2; bad=1
    fi
  done < <(cd "$root" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort)
  [ "$bad" = 0 ] || fail "the tree under $root holds files it should not"
}

deb() { ls "$PS_WORK/deb/$1"_*.deb; }
field() { dpkg-deb -f "$(deb "$1")" "$2"; }
packages=(libprintscout0 libprintscout-dev printscout)
[ "$PS_QT" = ON ] && packages+=(printscout-qt)

case "$step" in
install)
  rm -rf "$stage"
  cmake --install "$PS_BUILD" --prefix "$stage" >"$PS_WORK/install.log"
  echo "installed into $stage"
  ;;

layout)
  lib="$stage/$PS_LIBDIR"
  has_file "$stage/$PS_INCLUDEDIR/printscout/printscout.h"
  has_file "$stage/$PS_INCLUDEDIR/printscout/store.h"
  has_file "$lib/libprintscout.so"
  has_file "$lib/libprintscout.so.${PS_VERSION%%.*}"
  has_file "$lib/libprintscout.so.$PS_VERSION"
  [ "$(readlink "$lib/libprintscout.so")" = "libprintscout.so.${PS_VERSION%%.*}" ] || fail "link name"
  soname=$(readelf -d "$lib/libprintscout.so.$PS_VERSION" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [ "$soname" = "libprintscout.so.${PS_VERSION%%.*}" ] || fail "SONAME is '$soname'"
  check_no_qt "$lib/libprintscout.so.$PS_VERSION"
  for m in QXDSCVLG.so QXIDCRYP.so; do
    has_file "$stage/$PS_MODULEDIR/$m"
    check_no_qt "$stage/$PS_MODULEDIR/$m"
  done
  if [ "$PS_QT" = ON ]; then
    has_file "$stage/$PS_MODULEDIR/PSQTHOST.so"
    needed "$stage/$PS_MODULEDIR/PSQTHOST.so" | grep -q Qt6Widgets || fail "PSQTHOST without Qt?"
  fi
  # The six exports and the store functions, undecorated.
  for f in DoNetworkDiscovery DoNetworkDiscoveryFax GetPrinterAddress DoNetworkDiscoveryRh \
           DoNetworkDiscoveryInstaller CallSNMPSettingsDlg printscout_store_open_key \
           printscout_store_create_key printscout_store_read_value printscout_store_enum_value \
           printscout_store_enum_key printscout_store_close_key; do
    nm -D --defined-only "$lib/libprintscout.so" | grep -qw "$f" || fail "export $f missing"
  done
  has_file "$stage/$PS_LIBDIR/pkgconfig/printscout.pc"
  grep -qx "prefix=$stage" "$stage/$PS_LIBDIR/pkgconfig/printscout.pc" \
    || fail "printscout.pc does not state prefix=$stage"
  has_file "$stage/$PS_LIBDIR/cmake/printscout/printscoutConfig.cmake"
  has_file "$stage/$PS_MANDIR/man1/printscout.1.gz"
  has_file "$stage/$PS_DATADIR/bash-completion/completions/printscout"
  ls "$stage/$PS_DATADIR/printscout/dialogs/"*.dlg >/dev/null || fail "no dialog templates"
  version=$("$stage/$PS_BINDIR/printscout" --version)
  [ "$version" = "printscout $PS_VERSION" ] || fail "--version gave '$version'"
  check_only_installed_files "$stage" ""
  echo "layout ok"
  ;;

consumers)
  export PKG_CONFIG_PATH="$stage/$PS_LIBDIR/pkgconfig"
  [ "$(pkg-config --modversion printscout)" = "$PS_VERSION" ] || fail "pkg-config version"
  [ -d "$(pkg-config --variable=moduledir printscout)" ] || fail "pkg-config moduledir"
  rm -rf "$PS_WORK/consumer-pc" "$PS_WORK/consumer-cmake"
  mkdir -p "$PS_WORK/consumer-pc"
  # shellcheck disable=SC2046
  cc -std=c99 -Wall -Wextra -Werror -o "$PS_WORK/consumer-pc/consumer" \
    "$PS_SOURCE/tests/packaging/consumer/consumer.c" $(pkg-config --cflags --libs printscout)
  cmake -S "$PS_SOURCE/tests/packaging/consumer" -B "$PS_WORK/consumer-cmake" -G Ninja \
    -DCMAKE_PREFIX_PATH="$stage" -DCMAKE_BUILD_TYPE=Release >"$PS_WORK/consumer-cmake.log"
  cmake --build "$PS_WORK/consumer-cmake" >>"$PS_WORK/consumer-cmake.log"
  for c in "$PS_WORK/consumer-pc/consumer" "$PS_WORK/consumer-cmake/consumer"; do
    needed "$c" | grep -qx "libprintscout.so.${PS_VERSION%%.*}" || fail "$c does not need libprintscout"
  done
  # The CMake consumer finds the staged library by its run path, the other by LD_LIBRARY_PATH.
  if ! ldd "$PS_WORK/consumer-cmake/consumer" >"$PS_WORK/consumer-cmake.ldd" 2>&1 ||
     ! grep -q "$stage/$PS_LIBDIR/libprintscout.so" "$PS_WORK/consumer-cmake.ldd"; then
    # What it loads instead, and its run path, for whoever reads the failure.
    cat "$PS_WORK/consumer-cmake.ldd" >&2
    readelf -d "$PS_WORK/consumer-cmake/consumer" | grep -E "RUNPATH|RPATH" >&2
    fail "the find_package consumer does not load the staged library"
  fi
  echo "consumers built"
  ;;

deb)
  rm -rf "$PS_WORK/deb"
  cpack --config "$PS_BUILD/CPackConfig.cmake" -B "$PS_WORK/deb" >"$PS_WORK/cpack.log" 2>&1 \
    || { cat "$PS_WORK/cpack.log"; fail "cpack"; }
  ls "$PS_WORK/deb/"*.deb
  ;;

unpack)
  rm -rf "$PS_WORK/unpacked-runtime" "$PS_WORK/unpacked"
  dpkg -x "$(deb libprintscout0)" "$PS_WORK/unpacked-runtime"
  for p in "${packages[@]}"; do dpkg -x "$(deb "$p")" "$PS_WORK/unpacked"; done
  echo "unpacked into $PS_WORK/unpacked-runtime and $PS_WORK/unpacked"
  ;;

deb-check)
  for p in "${packages[@]}"; do
    has_file "$(deb "$p")"
    dpkg-deb -I "$(deb "$p")" >"$PS_WORK/deb/$p.info"
    dpkg-deb -c "$(deb "$p")" | awk '{print $6}' | sed 's|^\./||' >"$PS_WORK/deb/$p.files"
    [ "$(field "$p" Version)" = "$PS_VERSION" ] || fail "$p version"
  done
  contains() { grep -qx "$2" "$PS_WORK/deb/$1.files" || fail "$1 lacks $2"; }
  lacks() { ! grep -q "$2" "$PS_WORK/deb/$1.files" || fail "$1 holds $2"; }
  contains libprintscout0 "usr/$PS_LIBDIR/libprintscout.so.$PS_VERSION"
  contains libprintscout0 "usr/$PS_MODULEDIR/QXDSCVLG.so"
  contains libprintscout0 "usr/$PS_MODULEDIR/QXIDCRYP.so"
  contains libprintscout0 "usr/$PS_MODULEDIR/libprintscout-platform.so.$PS_VERSION"
  contains libprintscout0 "usr/$PS_MODULEDIR/libprintscout-ui.so.$PS_VERSION"
  contains libprintscout0 "usr/share/doc/libprintscout0/copyright"
  lacks libprintscout0 PSQTHOST
  lacks libprintscout0 "libprintscout.so$"
  contains libprintscout-dev "usr/$PS_INCLUDEDIR/printscout/printscout.h"
  contains libprintscout-dev "usr/$PS_INCLUDEDIR/printscout/store.h"
  contains libprintscout-dev "usr/$PS_LIBDIR/pkgconfig/printscout.pc"
  contains libprintscout-dev "usr/$PS_LIBDIR/cmake/printscout/printscoutConfig.cmake"
  contains printscout "usr/$PS_BINDIR/printscout"
  contains printscout "usr/$PS_MANDIR/man1/printscout.1.gz"
  contains printscout "usr/share/bash-completion/completions/printscout"
  [ "$PS_QT" = ON ] && contains printscout-qt "usr/$PS_MODULEDIR/PSQTHOST.so"

  # Declared dependencies: the library's are its shared libraries (never Qt); the others
  # depend on this very version of the library.
  runtime_deps=$(field libprintscout0 Depends)
  echo "libprintscout0 Depends: $runtime_deps"
  for d in libc6 libsnmp40 libsqlite3-0 libsodium23 libstdc++6; do
    [[ $runtime_deps == *"$d"* ]] || fail "libprintscout0 does not depend on $d"
  done
  [[ ${runtime_deps,,} != *qt* ]] || fail "libprintscout0 depends on Qt"
  dpkg-deb -I "$(deb libprintscout0)" shlibs | grep -q "^libprintscout ${PS_VERSION%%.*} libprintscout0" \
    || fail "libprintscout0 has no shlibs entry"
  for p in "${packages[@]:1}"; do
    deps=$(field "$p" Depends)
    echo "$p Depends: $deps"
    [[ $deps == *"libprintscout0 (= $PS_VERSION)"* ]] || fail "$p does not depend on libprintscout0"
  done
  if [ "$PS_QT" = ON ]; then
    [[ $(field printscout-qt Depends) == *libqt6widgets6* ]] || fail "printscout-qt lacks Qt"
    [[ $(field libprintscout0 Recommends) == *printscout-qt* ]] || fail "no Recommends"
  fi

  # Removing a package must leave nothing behind that waits for a purge: no conffiles, and no
  # postrm (dpkg keeps a package with one as "config-files" until it is purged).
  for p in "${packages[@]}"; do
    for script in preinst postinst prerm postrm conffiles; do
      ! grep -qE "^ +[0-9]+ bytes, +[0-9]+ lines +\*? *$script( |$)" "$PS_WORK/deb/$p.info" \
        || fail "$p has a $script"
    done
  done

  if command -v lintian >/dev/null; then
    lintian --fail-on error "$PS_WORK/deb/"*.deb || fail "lintian found errors"
    echo "lintian: no errors"
  else
    echo "lintian is not installed: skipped"
  fi

  # Unpacked (step unpack; never installed): the library alone, then everything.
  check_no_qt "$PS_WORK/unpacked-runtime/usr/$PS_LIBDIR/libprintscout.so.$PS_VERSION"
  check_only_installed_files "$PS_WORK/unpacked" usr
  version=$("$PS_WORK/unpacked/usr/$PS_BINDIR/printscout" --version)
  [ "$version" = "printscout $PS_VERSION" ] || fail "--version gave '$version'"
  page="$PS_WORK/unpacked/usr/$PS_MANDIR/man1/printscout.1.gz"
  MANWIDTH=80 MAN_KEEP_FORMATTING= man -l "$page" >"$PS_WORK/man.txt" 2>"$PS_WORK/man.err"
  [ ! -s "$PS_WORK/man.err" ] || { cat "$PS_WORK/man.err"; fail "man -l warned"; }
  grep -q "printscout - find printers" "$PS_WORK/man.txt" || fail "man -l rendered no NAME"
  grep -q "EXIT STATUS" "$PS_WORK/man.txt" || fail "man -l rendered no EXIT STATUS"
  # The installed pkg-config file states the packages' prefix, so that pkg-config gives
  # -I/usr/include (which it drops as a system folder), not a path through its own folder.
  pc="$PS_WORK/unpacked/usr/$PS_LIBDIR/pkgconfig/printscout.pc"
  grep -qx "prefix=/usr" "$pc" || fail "printscout.pc does not state prefix=/usr: $(grep ^prefix= "$pc")"
  cflags=$(PKG_CONFIG_PATH="$(dirname "$pc")" PKG_CONFIG_ALLOW_SYSTEM_CFLAGS=1 pkg-config --cflags printscout)
  [ "${cflags% }" = "-I/usr/include" ] || fail "pkg-config --cflags gave '$cflags'"
  echo "packages ok"
  ;;

deb-remove)
  # A dpkg database and root of their own (never the machine's); the packages have no
  # maintainer scripts (deb-check), so nothing runs. Their dependencies are not there.
  root="$PS_WORK/dpkg-root"
  rm -rf "$root"
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
  touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
  dpkg_root() { dpkg --root="$root" --force-not-root --force-depends "$@"; }
  debs=()
  for p in "${packages[@]}"; do debs+=("$(deb "$p")"); done
  dpkg_root --install "${debs[@]}" >"$PS_WORK/dpkg-install.log" 2>&1 \
    || { cat "$PS_WORK/dpkg-install.log"; fail "dpkg --install into $root"; }
  [ "$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f '${db:Status-Abbrev}\n' libprintscout0)" = "ii " ] \
    || fail "libprintscout0 is not installed in $root"
  dpkg_root --remove "${packages[@]}" >"$PS_WORK/dpkg-remove.log" 2>&1 \
    || { cat "$PS_WORK/dpkg-remove.log"; fail "dpkg --remove in $root"; }
  left=$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f '${db:Status-Abbrev} ${Package}\n' 2>/dev/null \
         | grep -v '^un ' || true)
  [ -z "$left" ] || fail "after removal dpkg still knows: $left"
  leftover=$(cd "$root" && find . -mindepth 1 -not -path ./var -not -path ./var/lib \
             -not -path ./var/lib/dpkg -not -path './var/lib/dpkg/*' | sort)
  [ -z "$leftover" ] || fail "files left after removal: $leftover"
  kept=$(cd "$root/var/lib/dpkg/info" && ls | grep printscout || true)
  [ -z "$kept" ] || fail "dpkg keeps $kept after removal"
  rm -rf "$root"
  echo "removed without leftovers"
  ;;
*)
  echo "usage: packaging_test.sh install|layout|consumers|deb|unpack|deb-check|deb-remove" >&2
  exit 2
  ;;
esac
