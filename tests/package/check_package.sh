#!/usr/bin/env bash
# Builds the Debian package from this tree as a user would (dpkg-buildpackage
# -us -uc -b, which runs the test suite), lints it, installs it with apt, plays
# one move with the installed program over UCI, finds the manual pages, then
# purges the package and checks that none of its files remain. A corvane
# package already installed is purged first. Run as root.
#
# Usage: tests/package/check_package.sh [OUT_DIR]
# The tree is copied to OUT_DIR (default build-deb) and built there, so the
# package files land in OUT_DIR, not in the tree's parent; OUT_DIR is emptied
# first. JOBS sets the build's parallelism (default: every processor).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$(realpath -m "${1:-$root/build-deb}")"
jobs="${JOBS:-$(nproc)}"
version="$(sed -n '1s/^corvane (\([^)]*\)).*/\1/p' "$root/debian/changelog")"
upstream="${version%-*}"
arch="$(dpkg --print-architecture)"
deb="$out/corvane_${version}_${arch}.deb"
apt_get() {
  DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=600 "$@" </dev/null
}
installed() {
  local state
  state="$(dpkg-query -W -f='${db:Status-Abbrev}' corvane 2>/dev/null)" || return 1
  [[ $state != un* ]]
}
fail() { echo "check_package: $*" >&2; exit 1; }

echo "building corvane $version in $out"
rm -rf "$out"
mkdir -p "$out/corvane-$upstream"
tar -C "$root" --exclude='./build*' --exclude=./.git --exclude='./obj-*' \
  --exclude=./debian/.debhelper --exclude=./debian/corvane --exclude=./debian/tmp -cf - . |
  tar -C "$out/corvane-$upstream" -xf -
if ! (cd "$out/corvane-$upstream" && dpkg-buildpackage -us -uc -b -j"$jobs") >"$out/build.log" 2>&1; then
  tail -60 "$out/build.log"
  fail "dpkg-buildpackage failed; the whole log is $out/build.log"
fi
grep -E '^(100% tests passed|Total Test time)' "$out/build.log" || true
ls -l "$out"/*.deb

echo "lintian:"
lintian --fail-on error "$out/corvane_${version}_${arch}.changes" || fail "lintian found errors"

# One check at a time on a machine: two runs would install and purge under each other.
exec {lock}>/run/lock/corvane-package-check.lock
flock -w 1800 "$lock"

if installed; then
  echo "purging the corvane package already installed ($(dpkg-query -W -f='${Version}' corvane))"
  apt_get purge corvane
fi
apt_get install "$deb"
mapfile -t listing < <(dpkg -L corvane | grep -vx '/\.')
missing=0
for path in "${listing[@]}"; do [[ -e $path ]] || { echo "missing: $path"; missing=1; }; done
((missing == 0)) || fail "files of the package are not on disk"

# The installed program over UCI: the handshake, then a searched move (no book
# in an empty directory). quit only once bestmove is in: it would end the search.
work="$(mktemp -d "${TMPDIR:-/tmp}/corvane-package.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"
coproc ENGINE { exec /usr/games/corvane 2>&1; }
engine_pid=$ENGINE_PID
printf 'uci\nisready\ngo depth 8\n' >&"${ENGINE[1]}"
answer=()
while IFS= read -r -t 120 line <&"${ENGINE[0]}"; do
  answer+=("$line")
  [[ $line != bestmove* ]] || break
done
printf 'quit\n' >&"${ENGINE[1]}" || true
rc=0
wait "$engine_pid" || rc=$?
cd "$root"
printf '  %s\n' "${answer[@]}"
text="$(printf '%s\n' "${answer[@]}")"
grep -qx 'uciok' <<<"$text" || fail "no uciok from /usr/games/corvane"
grep -qx 'readyok' <<<"$text" || fail "no readyok from /usr/games/corvane"
grep -q '^info depth 8 ' <<<"$text" || fail "no depth 8 searched"
grep -qE '^bestmove [a-h][1-8][a-h][1-8][qrbn]?( |$)' <<<"$text" || fail "no bestmove from /usr/games/corvane"
((rc == 0)) || fail "/usr/games/corvane ended with status $rc after quit, not 0"

# Every page and tool the package holds (the tools are CMake's CORVANE_USER_TOOLS).
for page in "${listing[@]}"; do
  [[ $page =~ ^/usr/share/man/man[1-9]/(.+)\.[1-9]\.gz$ ]] || continue
  found="$(man -aw "${BASH_REMATCH[1]}" 2>/dev/null)" || true
  grep -qxF "$page" <<<"$found" || fail "man -w ${BASH_REMATCH[1]} finds '$found', not $page"
  echo "man -w ${BASH_REMATCH[1]}: $page"
done
for tool in "${listing[@]}"; do
  [[ $tool == /usr/bin/* ]] || continue
  "$tool" --help >/dev/null || fail "$tool --help exited with $?"
  echo "$tool --help: 0"
done

apt_get purge corvane
installed && fail "corvane is still known to dpkg after the purge"
left=0
for path in "${listing[@]}"; do
  if [[ -d $path && ! -L $path ]]; then
    # A directory stays only while another package holds it.
    dpkg-query -S "$path" >/dev/null 2>&1 || { echo "left behind: $path/"; left=1; }
  elif [[ -e $path || -L $path ]]; then
    echo "left behind: $path"
    left=1
  fi
done
((left == 0)) || fail "the purge left files of the package behind"
echo "check_package: built, installed, played and purged corvane $version (${#listing[@]} paths, none left)"
