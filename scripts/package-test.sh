#!/usr/bin/env bash
# The Debian package round trip: build the release tree (Release, hardened, no
# tests) and its package, check the package with lintian, install it with apt,
# start the installed program (offscreen) and clampctl, check where an
# installed program keeps its settings, then remove it again.
# Installs into the system: meant for CI and throw-away machines.
set -euo pipefail

fail() { echo "FAILED: $*"; exit 1; }

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build-package}
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

CMAKE_ARGS="-DCMAKE_BUILD_TYPE=Release -DCLAMPDESK_BUILD_TESTS=OFF ${CMAKE_ARGS:-}" \
    BUILD_DIR="$build_dir" "$root/scripts/setup.sh"
if ! command -v lintian >/dev/null 2>&1; then
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends lintian
fi
cd "$build_dir"
rm -f clampdesk_*.deb
cpack -G DEB
deb=$(ls clampdesk_*.deb)
echo "== package: $deb"
dpkg-deb --field "$deb" Depends

# Errors fail the round trip; the rest is shown for whoever reads the log.
echo "== lintian"
lintian_status=0
lintian --display-info --fail-on error "$deb" || lintian_status=$?
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors (above)"
# Our libraries are private: nothing for ldconfig to do.
control=$(mktemp -d)
dpkg-deb --control "$deb" "$control"
! grep -qs ldconfig "$control/postinst" "$control/postrm" "$control/triggers" || fail "the package calls ldconfig"
rm -rf "$control"

DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "./$deb"
trap 'DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get remove -y -qq clampdesk >/dev/null 2>&1 || true' EXIT

# Minimal systems may exclude manual pages from installs; the package must carry them.
# Read the whole listing first: grep -q leaving early would break dpkg-deb's pipe.
contents=$(dpkg-deb --contents "$deb")
expected=(/usr/bin/Clampdesk /usr/bin/drivesim)
if [ -x "$build_dir/bin/clampctl" ]; then
    expected+=(/usr/bin/clampctl)
    grep -Eq 'usr/share/man/man1/clampctl\.1\.gz$' <<<"$contents" || fail "no manual page for clampctl"
    grep -Eq 'usr/share/bash-completion/completions/clampctl$' <<<"$contents" || fail "no bash completion for clampctl"
fi
for page in Clampdesk drivesim; do
    grep -Eq "usr/share/man/man1/$page\.1\.gz$" <<<"$contents" || fail "no manual page for $page"
done
if [ -x "$build_dir/bin/Unity/AXOModel.exe" ]; then
    expected+=(/usr/libexec/clampdesk/Unity/AXOModel.exe)
fi
for path in "${expected[@]}" \
            /usr/share/applications/io.github.clampdesk.Clampdesk.desktop \
            /usr/share/icons/hicolor/scalable/apps/clampdesk.svg \
            /usr/share/icons/hicolor/48x48/apps/clampdesk.png; do
    [ -e "$path" ] || fail "$path is not installed"
done
desktop-file-validate /usr/share/applications/io.github.clampdesk.Clampdesk.desktop 2>/dev/null || true
# Every installed program and library finds all it links, from the package alone.
for binary in "${expected[@]}" /usr/lib/*/clampdesk/*.so.*; do
    missing=$(ldd "$binary" | grep 'not found' || true)
    [ -z "$missing" ] || fail "$binary cannot find: $missing"
done

# --version answers before anything starts: no window, nothing written.
home=$(mktemp -d)
work=$(mktemp -d)
for program in Clampdesk drivesim; do
    version=$(cd "$work" && HOME=$home "/usr/bin/$program" --version) || fail "$program --version"
    grep -q '^Qt ' <<<"$version" && grep -q '^libmodbus ' <<<"$version" || fail "$program --version: $version"
done
[ -z "$(ls -A "$work")$(ls -A "$home")" ] || fail "--version wrote files: $(ls -AR "$work" "$home")"
echo "== installed Clampdesk and drivesim answer --version"
rm -rf "$home" "$work"

# The installed program starts and stays up (killed after 8 s), keeping its
# settings in the user's folders and nothing in the working folder.
home=$(mktemp -d)
work=$(mktemp -d)
status=0
(cd "$work" && HOME=$home XDG_CONFIG_HOME= XDG_DATA_HOME= QT_QPA_PLATFORM=offscreen \
    timeout 8 /usr/bin/Clampdesk) || status=$?
[ "$status" -eq 124 ] || fail "installed Clampdesk ended early with status $status"
[ -f "$home/.config/Clampdesk/Settings.ini" ] || fail "no Settings.ini under ~/.config/Clampdesk"
[ -d "$home/.local/share/Clampdesk/database" ] || fail "no database folder under ~/.local/share/Clampdesk"
[ -z "$(ls -A "$work")" ] || fail "the installed program wrote into its working folder: $(ls -A "$work")"
echo "== installed Clampdesk ran; settings in $home/.config/Clampdesk"

if [ -x /usr/bin/clampctl ]; then
    /usr/bin/clampctl --help >/dev/null || fail "clampctl --help"
    echo "== installed clampctl answers --help"
    # The manual page follows the program: every command of its --help, with
    # the sections a reader looks for.
    page=$(zcat /usr/share/man/man1/clampctl.1.gz)
    for section in COMMANDS '"EXIT STATUS"' FILES ENVIRONMENT; do
        grep -q "^\.SH $section\$" <<<"$page" || fail "clampctl(1) has no $section section"
    done
    for command in $(/usr/bin/clampctl --help | awk '/^Commands:/ { l = 1; next } l && NF == 0 { exit } l { print $1 }'); do
        grep -q "^\.SS $command\$" <<<"$page" || fail "clampctl(1) does not describe $command"
    done
    echo "== clampctl(1) describes every command"
fi

DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get remove -y -qq clampdesk
trap - EXIT
[ ! -e /usr/bin/Clampdesk ] || fail "Clampdesk still there after removal"
! compgen -G '/usr/lib/*/clampdesk' >/dev/null || fail "/usr/lib/*/clampdesk still there after removal"
rm -rf "$home" "$work"
echo "== package round trip done"
