#!/usr/bin/env bash
# Checks the .deb that `make deb` built: its control fields, that it holds
# what a desktop expects, that the game runs from where the package puts it,
# and what lintian says when it is installed.
#   deb-check.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
shopt -s nullglob
debs=("$build"/packages/doodlewick_*.deb)
if [ ${#debs[@]} -ne 1 ]; then
  echo "deb-check: expected one package in $build/packages, found ${#debs[@]}" >&2
  exit 1
fi
deb=${debs[0]}
fail() { echo "deb-check: $*" >&2; exit 1; }

info=$(dpkg-deb -I "$deb")
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libepoxy0 libbullet libcurl4 libsqlite3-0 libssl3 libstdc++6 libc6 \
           libgl1 libegl1 fonts-dejavu-core; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "not in the games section"
grep -q "^ Package: doodlewick" <<<"$info" || fail "no package name in the control file"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/games/doodlewick ./usr/share/doodlewick/scenes/build.json \
            ./usr/share/applications/doodlewick.desktop ./usr/share/metainfo/doodlewick.metainfo.xml \
            ./usr/share/man/man6/doodlewick.6.gz ./usr/share/doc/doodlewick/copyright \
            ./usr/share/icons/hicolor/scalable/apps/doodlewick.svg; do
  grep -qx "$path" <<<"$contents" || fail "missing $path"
done
for size in 48 64 128 256; do
  grep -qx "./usr/share/icons/hicolor/${size}x${size}/apps/doodlewick.png" <<<"$contents" || fail "missing the ${size}px icon"
done
if grep -Eq '^\./(usr/(src|include|lib/cmake)|build|tmp|work)' <<<"$contents"; then
  fail "build leftovers in the package: $(grep -E '^\./(usr/(src|include)|build|tmp|work)' <<<"$contents" | head -3)"
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/dw-deb-check.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$deb" "$scratch/root"
mkdir -p "$scratch/home"
# Run from an unrelated folder with no hint where the content is: the game
# must find it beside its installed location.
log=$scratch/run.log
if ! (cd "$scratch" && env -u DOODLEWICK_ASSETS HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/data" \
      SDL_AUDIODRIVER=dummy "$scratch/root/usr/games/doodlewick" --headless --seconds 1 --fixed-dt 0.02 --verbose \
      >"$log" 2>&1); then
  cat "$log" >&2
  fail "the installed game did not run"
fi
grep -q "no assets folder" "$log" && { cat "$log" >&2; fail "the installed game did not find its content"; }
for size in 48 256; do
  png="$scratch/root/usr/share/icons/hicolor/${size}x${size}/apps/doodlewick.png"
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  read -r w0 w1 w2 w3 h0 h1 h2 h3 < <(od -An -tu1 -j16 -N8 "$png")
  w=$(( (w0 << 24) | (w1 << 16) | (w2 << 8) | w3 )) h=$(( (h0 << 24) | (h1 << 16) | (h2 << 8) | h3 ))
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "the ${size}px icon is ${w}x${h}"
done
zcat "$scratch/root/usr/share/man/man6/doodlewick.6.gz" | grep -qF -- '\fB\-\-headless' || fail "the manual page lacks the options"

if command -v lintian >/dev/null; then
  # Errors fail the check; warnings are shown for whoever reads the log.
  report=$(lintian --tag-display-limit 0 "$deb" 2>&1 || true)
  [ -n "$report" ] && printf '%s\n' "$report"
  grep -q '^E:' <<<"$report" && fail "lintian reports errors"
else
  echo "deb-check: lintian is not installed; its checks were skipped"
fi
echo "deb-check: $deb is good ($(du -h "$deb" | cut -f1))"
