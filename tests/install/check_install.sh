#!/usr/bin/env bash
# Installs the build into a fresh temporary prefix, checks that exactly the
# expected files arrive there and that the installed programs run, then
# removes the prefix.
#
# Usage: check_install.sh CMAKE BUILD_DIR VERSION GAMES_DIR BIN_DIR EXPECTED_FILE...
set -euo pipefail
cmake=$1 build=$2 version=$3 games=$4 bin=$5
shift 5

prefix="$(mktemp -d "${TMPDIR:-/tmp}/corvane-install.XXXXXX")"
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

expected="$(printf '%s\n' "$@" | sort)"
installed="$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)"
if [[ $installed != "$expected" ]]; then
  fail "installed files differ from the expected ones:"
  diff <(echo "$expected") <(echo "$installed") || true
fi

# The program answers --version and plays a session from its installed place.
got="$("$prefix/$games/corvane" --version)" || fail "corvane --version exited with $?"
[[ $got == "Corvane $version" ]] || fail "corvane --version printed '$got'"
rc=0
session="$(cd "$prefix" && printf 'new\np\nAnn\nc\ne2e4\nquit\n' | "$prefix/$games/corvane")" || rc=$?
((rc == 1)) || fail "a session ended with status $rc, not 1"
[[ $session == *"Goodbye."* ]] || fail "a session did not end with Goodbye.: $session"

for tool in "$prefix/$bin"/*; do
  "$tool" --help >/dev/null || fail "$(basename "$tool") --help exited with $?"
done

((failures == 0)) || exit 1
echo "installed and ran: $(echo "$installed" | tr '\n' ' ')"
