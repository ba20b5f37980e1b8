#!/usr/bin/env bash
# The Debian package holds the program, its readme, the sound pack, the launcher, the desktop entry, the
# icons, the metainfo, the manual pages and the changelog where a game's files belong, declares what it
# needs, passes lintian without an error or a warning, matches what cmake --install lays out, and starts.
# usage: package_test.sh CPACK CMAKE BUILD_DIR SOURCE_DIR SOUND...
set -euo pipefail
# The readme's file name is Japanese: the archive writer needs a UTF-8 locale to store it.
export LC_ALL=C.UTF-8
CPACK=$1
CMAKE=$2
BUILD=$3
SOURCE=$4
SOUNDS=("${@:5}")
source "$BUILD/packaging/layout.sh"

SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/tamaroku-package.XXXXXX")
XVFB_PID=
GAME_PID=
cleanup() {
  [ -n "$GAME_PID" ] && kill -KILL "$GAME_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$SCRATCH"
}
trap cleanup EXIT

FAILURES=0
fail() {
  echo "package: FAILED: $*" >&2
  FAILURES=$((FAILURES + 1))
}
step() { echo "package: $*"; }

# --- build -------------------------------------------------------------------------------------------
step "building the package with cpack -G DEB"
if ! (cd "$BUILD" && "$CPACK" -G DEB --config "$BUILD/CPackConfig.cmake" -B "$SCRATCH/out") >"$SCRATCH/cpack.log" 2>&1; then
  cat "$SCRATCH/cpack.log" >&2
  echo "package: FAILED: cpack" >&2
  exit 1
fi
mapfile -t debs < <(find "$SCRATCH/out" -maxdepth 1 -name '*.deb')
[ ${#debs[@]} -eq 1 ] || { echo "package: FAILED: expected one .deb, found ${#debs[@]}" >&2; exit 1; }
DEB=${debs[0]}
ARCH=$(dpkg --print-architecture)
[ "$(basename "$DEB")" = "tamaroku_${TAMAROKU_VERSION}_${ARCH}.deb" ] || fail "package file name $(basename "$DEB")"

# --- control fields ----------------------------------------------------------------------------------
step "checking the control fields"
field() { dpkg-deb -f "$DEB" "$1"; }
[ "$(field Package)" = tamaroku ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$TAMAROKU_VERSION" ] || fail "Version: $(field Version), project $TAMAROKU_VERSION"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[ "$(field Architecture)" = "$ARCH" ] || fail "Architecture: $(field Architecture)"
[[ "$(field Maintainer)" =~ ^.+\ \<[^@\ ]+@[^@\ ]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[ "$(field Homepage)" = "$TAMAROKU_HOMEPAGE_URL" ] || fail "Homepage: $(field Homepage)"
description=$(field Description)
[ "$(printf '%s\n' "$description" | wc -l)" -ge 3 ] || fail "Description has no long text: $description"
while IFS= read -r line; do
  [ "$(LC_ALL=C.UTF-8 wc -L <<<"$line")" -le 80 ] || fail "Description line wider than 80 columns: $line"
done <<<"$description"

mapfile -t depends < <(field Depends | tr ',' '\n' | sed 's/^ *//; s/ *$//')
has_depend() { # NAME: listed, with or without a version
  local entry
  for entry in "${depends[@]}"; do
    [[ "$entry" = "$1" || "$entry" = "$1 ("* ]] && return 0
  done
  return 1
}
has_versioned_depend() { # NAME: listed with a version, as dpkg-shlibdeps writes it
  local entry
  for entry in "${depends[@]}"; do
    [[ "$entry" = "$1 (>= "*")" ]] && return 0
  done
  return 1
}
for name in fonts-ipafont-gothic fonts-reggae fonts-mplus "timgm6mb-soundfont | fluid-soundfont-gm" \
            qt6-qpa-plugins libqt6svg6 xdg-utils; do
  has_depend "$name" || fail "Depends lacks $name"
done
# Debian 13's 64-bit time transition renamed some of these NAMEt64: expect the name this release has.
for name in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libsdl2-2.0-0 libmpg123-0 libfluidsynth3; do
  [ "$(dpkg-query -W -f='${db:Status-Status}' "${name}t64" 2>/dev/null || true)" = installed ] && name=${name}t64
  has_versioned_depend "$name" || fail "Depends lacks $name (>= ...) from the shared-library scan"
done
[[ ", $(field Recommends), " = *", qt6-wayland, "* ]] || fail "Recommends lacks qt6-wayland: $(field Recommends)"
duplicates=$(printf '%s\n' "${depends[@]}" | grep -v '|' | sed 's/ (.*//' | sort | uniq -d)
[ -z "$duplicates" ] || fail "Depends names a package twice: $duplicates"

# --- the archive -------------------------------------------------------------------------------------
step "checking the archive's owners and paths"
dpkg-deb -c "$DEB" >"$SCRATCH/contents"
awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' "$SCRATCH/contents" >&2 || fail "entries not owned by root/root"
awk '{ p = $6 } p != "./" && p !~ /^\.\/usr\// { print p; bad = 1 } END { exit bad }' "$SCRATCH/contents" >&2 ||
  fail "entries outside /usr"

ROOT=$SCRATCH/root
dpkg-deb -x "$DEB" "$ROOT"
PROGRAM_DIR=$ROOT/usr/$TAMAROKU_PROGRAM_DIR
PROGRAM=$PROGRAM_DIR/tamaroku
SOUNDS_DIR=$ROOT/usr/$TAMAROKU_SOUNDS_DIR
LAUNCHER=$ROOT/usr/$TAMAROKU_BINDIR/tamaroku
DATA=$ROOT/usr/$TAMAROKU_DATADIR

# --- program and readme ------------------------------------------------------------------------------
step "checking the program and the readme beside it"
if [ -f "$PROGRAM" ] && [ -x "$PROGRAM" ]; then
  kind=$(file -b "$PROGRAM")
  [[ "$kind" = ELF*executable* ]] || fail "the program is not an ELF executable: $kind"
  [[ "$kind" = *", stripped"* ]] || fail "the program is not stripped: $kind"
  missing=$(ldd "$PROGRAM" | grep 'not found' || true)
  [ -z "$missing" ] || fail "the program's libraries are missing: $missing"
else
  fail "no executable program at /usr/$TAMAROKU_PROGRAM_DIR/tamaroku"
fi
cmp -s "$PROGRAM_DIR/お読みください.txt" "$SOURCE/assets/お読みください.txt" ||
  fail "the readme beside the program differs from assets/お読みください.txt or is missing"

# --- sound pack --------------------------------------------------------------------------------------
step "checking the sound files: the ten of the inventory and the cues"
for name in "${SOUNDS[@]}"; do
  file=$SOUNDS_DIR/$name
  if [ ! -s "$file" ]; then
    fail "sound file $name missing or empty"
    continue
  fi
  magic=$(head -c 4 "$file" | od -An -tx1 | tr -d ' \n')
  case $name in
    *.mid) [ "$magic" = 4d546864 ] || fail "$name is no Standard MIDI File (starts $magic)" ;;
    *.mp3) [[ "$magic" = 494433* || "$magic" = fff* ]] || fail "$name is no MP3 (starts $magic)" ;;
  esac
done
found=$(find "$SOUNDS_DIR" -mindepth 1 -printf '.' 2>/dev/null | wc -c)
[ "$found" -eq ${#SOUNDS[@]} ] || fail "the sound folder holds $found entries, expected ${#SOUNDS[@]}"

# --- launcher ----------------------------------------------------------------------------------------
step "checking the launcher"
if [ -f "$LAUNCHER" ] && [ -x "$LAUNCHER" ]; then
  [ "$(head -n 1 "$LAUNCHER")" = "#!/bin/sh" ] || fail "the launcher is no sh script"
  sh -n "$LAUNCHER" || fail "the launcher does not parse"
  grep -qFx "cd \"/usr/$TAMAROKU_SOUNDS_DIR\" || exit 1" "$LAUNCHER" || fail "the launcher does not cd into the sound folder"
  grep -qFx "exec \"/usr/$TAMAROKU_PROGRAM_DIR/tamaroku\" \"\$@\"" "$LAUNCHER" || fail "the launcher does not exec the program"
  # The same script moved into the scratch root, once with a probe for the program: it must arrive in
  # the sound folder with every argument intact.
  sed "s|\"/usr/|\"$ROOT/usr/|g" "$LAUNCHER" >"$SCRATCH/launcher"
  printf '#!/bin/sh\npwd\nfor a in "$@"; do printf "[%%s]\\n" "$a"; done\n' >"$SCRATCH/probe"
  chmod +x "$SCRATCH/launcher" "$SCRATCH/probe"
  sed "s|\"$PROGRAM\"|\"$SCRATCH/probe\"|" "$SCRATCH/launcher" >"$SCRATCH/launcher-probe"
  expected=$(printf '%s\n' "$SOUNDS_DIR" '[a b]' '[]' '[*]' '[$HOME]' '[-x]')
  actual=$(cd / && sh "$SCRATCH/launcher-probe" 'a b' '' '*' '$HOME' '-x')
  [ "$actual" = "$expected" ] || fail "the launcher ran the program as: $actual"
else
  fail "no executable launcher at /usr/$TAMAROKU_BINDIR/tamaroku"
fi

# --- desktop entry -----------------------------------------------------------------------------------
step "validating the desktop entry"
DESKTOP=$DATA/applications/$TAMAROKU_APP_ID.desktop
if [ -f "$DESKTOP" ]; then
  if ! report=$(desktop-file-validate "$DESKTOP" 2>&1); then
    fail "desktop-file-validate: $report"
  elif [ -n "$report" ]; then
    fail "desktop-file-validate complains: $report"
  fi
  for line in "Name=タマロク" "Name[en]=Tamaroku" "Exec=/usr/$TAMAROKU_BINDIR/tamaroku" "Icon=$TAMAROKU_APP_ID" "Categories=Game;ArcadeGame;" \
              "StartupNotify=true"; do
    grep -qFx "$line" "$DESKTOP" || fail "the desktop entry lacks $line"
  done
  grep -q '^Comment=..' "$DESKTOP" || fail "the desktop entry has no Japanese comment"
  grep -q '^Comment\[en\]=..' "$DESKTOP" || fail "the desktop entry has no English comment"
else
  fail "no desktop entry at /usr/$TAMAROKU_DATADIR/applications/$TAMAROKU_APP_ID.desktop"
fi

# --- metainfo ----------------------------------------------------------------------------------------
step "validating the metainfo"
METAINFO=$DATA/metainfo/$TAMAROKU_APP_ID.metainfo.xml
if [ -f "$METAINFO" ]; then
  # Infos (a Japanese summary has no capital letter) are fine; warnings and errors are not.
  if ! report=$(appstreamcli validate --no-net --pedantic --no-color "$METAINFO" 2>&1); then
    fail "appstreamcli validate: $report"
  elif grep -qE '^[EW]:' <<<"$report"; then
    fail "appstreamcli validate warns: $report"
  fi
  if ! report=$(appstreamcli validate-tree --no-net --no-color "$ROOT/usr" 2>&1); then
    fail "appstreamcli validate-tree: $report"
  elif grep -qE '^ *[EW]:' <<<"$report"; then
    fail "appstreamcli validate-tree warns: $report"
  fi
  grep -qF "<id>$TAMAROKU_APP_ID</id>" "$METAINFO" || fail "the metainfo's id is not $TAMAROKU_APP_ID"
  grep -qF "<launchable type=\"desktop-id\">$TAMAROKU_APP_ID.desktop</launchable>" "$METAINFO" ||
    fail "the metainfo does not launch $TAMAROKU_APP_ID.desktop"
  grep -qF "<binary>tamaroku</binary>" "$METAINFO" || fail "the metainfo does not provide the binary tamaroku"
  newest=$(grep -o '<release version="[^"]*" date="[^"]*"' "$METAINFO" | sed -n 1p)
  [ "$newest" = "<release version=\"$TAMAROKU_VERSION\" date=\"$TAMAROKU_RELEASE_DATE\"" ] ||
    fail "the metainfo's newest release is $newest, the package $TAMAROKU_VERSION of $TAMAROKU_RELEASE_DATE"
  grep -qF '<content_rating type="oars-1.1"' "$METAINFO" || fail "the metainfo has no OARS content rating"
  # The software centre files the game where the menu does.
  categories=$(grep -o '<category>[^<]*</category>' "$METAINFO" | sed 's/<[^>]*>//g' | tr '\n' ';')
  [ "Categories=$categories" = "$(grep '^Categories=' "$DESKTOP")" ] ||
    fail "the metainfo's categories $categories are not the desktop entry's"
else
  fail "no metainfo at /usr/$TAMAROKU_DATADIR/metainfo/$TAMAROKU_APP_ID.metainfo.xml"
fi

# --- changelog and manual pages ---------------------------------------------------------------------
step "checking the changelog and the manual pages"
# gzip -9n leaves the header's time stamp at zero and marks the best compression (extra flags 2).
gzip_header_ok() { [ "$(od -An -tx1 -j 4 -N 5 "$1" | tr -d ' \n')" = 0000000002 ]; }
CHANGELOG=$ROOT/usr/$TAMAROKU_DOCDIR/changelog.gz
if [ -s "$CHANGELOG" ]; then
  gzip_header_ok "$CHANGELOG" || fail "the changelog is not compressed with gzip -9n"
  zcat "$CHANGELOG" >"$SCRATCH/changelog"
  [ "$(dpkg-parsechangelog -l "$SCRATCH/changelog" -S Version)" = "$TAMAROKU_VERSION" ] ||
    fail "the changelog's newest entry is not version $TAMAROKU_VERSION"
  [ "$(date -u -d "$(dpkg-parsechangelog -l "$SCRATCH/changelog" -S Date)" +%F)" = "$TAMAROKU_RELEASE_DATE" ] ||
    fail "the changelog's newest entry is not dated $TAMAROKU_RELEASE_DATE"
else
  fail "no changelog at /usr/$TAMAROKU_DOCDIR/changelog.gz"
fi
for page in "$TAMAROKU_MANDIR/man6" "$TAMAROKU_MANDIR/ja/man6"; do
  file=$ROOT/usr/$page/tamaroku.6.gz
  if [ ! -s "$file" ]; then
    fail "no manual page at /usr/$page/tamaroku.6.gz"
    continue
  fi
  gzip_header_ok "$file" || fail "/usr/$page/tamaroku.6.gz is not compressed with gzip -9n"
  # The way lintian renders it: any word from groff is a fault of the page.
  if ! warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null) || [ -n "$warnings" ]; then
    fail "/usr/$page/tamaroku.6.gz renders with warnings: $warnings"
  fi
  text=$(MANWIDTH=80 man -l "$file" 2>/dev/null | col -b)
  for word in TAMAROKU_HOMEPAGE_URL TAMAROKU_SOUNDFONT DISPLAY WAYLAND_DISPLAY --help --version --verbose \
              QT_LOGGING_RULES=tamaroku.sound.debug=true \
              "/usr/$TAMAROKU_SOUNDS_DIR" "/usr/$TAMAROKU_BINDIR/tamaroku" "/usr/$TAMAROKU_PROGRAM_DIR/"; do
    grep -qF -- "$word" <<<"$text" || fail "/usr/$page/tamaroku.6.gz does not mention $word"
  done
  case $page in
    */ja/*)
      for word in 名前 タマロク "/usr/$TAMAROKU_PROGRAM_DIR/お読みください.txt"; do
        grep -qF -- "$word" <<<"$text" || fail "the Japanese manual page does not mention $word"
      done
      ;;
    *)
      grep -qF 'NAME' <<<"$text" || fail "the English manual page has no NAME section"
      grep -qF 'Tamaroku' <<<"$text" || fail "the English manual page does not name the game in Latin letters"
      # Read in any locale, the C one included: ASCII only, and not one word from groff.
      if LC_ALL=C grep -n '[^ -~]' <(zcat "$file" | tr -d '\t') >"$SCRATCH/non-ascii"; then
        fail "the English manual page is not ASCII only: $(head -n 3 "$SCRATCH/non-ascii")"
      fi
      if ! warnings=$(LANG=C LC_ALL=C MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null) || [ -n "$warnings" ]; then
        fail "the English manual page renders with warnings in the C locale: $warnings"
      fi
      ;;
  esac
done

# --- lintian -----------------------------------------------------------------------------------------
step "running lintian"
lintian_status=0
lintian --no-tag-display-limit "$DEB" >"$SCRATCH/lintian.log" 2>&1 || lintian_status=$?
# lintian tells root it is not recommended; every other line is a finding.
grep -v 'running with root privileges' "$SCRATCH/lintian.log" >&2 || true
if [ "$lintian_status" -ne 0 ] || grep -qE '^[EW]: ' "$SCRATCH/lintian.log"; then
  fail "lintian reports errors or warnings (status $lintian_status)"
fi

# --- the same layout without a package ---------------------------------------------------------------
step "installing with cmake --install into a prefix of its own"
PREFIX="$SCRATCH/prefix with space"
if "$CMAKE" --install "$BUILD" --prefix "$PREFIX" >"$SCRATCH/install.log" 2>&1; then
  (cd "$ROOT/usr" && find . -mindepth 1 ! -type d | sort) >"$SCRATCH/package.files"
  (cd "$PREFIX" && find . -mindepth 1 ! -type d | sort) >"$SCRATCH/prefix.files"
  diff -u "$SCRATCH/package.files" "$SCRATCH/prefix.files" >&2 ||
    fail "cmake --install lays out other files than the package"
  grep -qFx "cd \"$PREFIX/$TAMAROKU_SOUNDS_DIR\" || exit 1" "$PREFIX/$TAMAROKU_BINDIR/tamaroku" ||
    fail "the prefix's launcher does not cd into the prefix's sound folder"
  grep -qFx "Exec=\"$PREFIX/$TAMAROKU_BINDIR/tamaroku\"" "$PREFIX/$TAMAROKU_DATADIR/applications/$TAMAROKU_APP_ID.desktop" ||
    fail "the prefix's desktop entry does not start the prefix's launcher"
  report=$(desktop-file-validate "$PREFIX/$TAMAROKU_DATADIR/applications/$TAMAROKU_APP_ID.desktop" 2>&1) && [ -z "$report" ] ||
    fail "the prefix's desktop entry does not validate: $report"
  MANWIDTH=400 man -l "$PREFIX/$TAMAROKU_MANDIR/man6/tamaroku.6.gz" 2>/dev/null | col -b | grep -F "$PREFIX/$TAMAROKU_SOUNDS_DIR" >/dev/null ||
    fail "the prefix's manual page does not name the prefix's sound folder"
else
  cat "$SCRATCH/install.log" >&2
  fail "cmake --install"
fi

# --- icons -------------------------------------------------------------------------------------------
step "checking the icons"
ICONS=$DATA/icons/hicolor
png_u32() { od -An -tu1 -j "$2" -N 4 "$1" | awk '{ print (($1 * 256 + $2) * 256 + $3) * 256 + $4 }'; }
for size in $TAMAROKU_ICON_SIZES; do
  png=$ICONS/${size}x${size}/apps/$TAMAROKU_APP_ID.png
  if [ ! -s "$png" ]; then
    fail "no ${size}x${size} icon"
    continue
  fi
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || { fail "${size}x${size} icon is no PNG"; continue; }
  width=$(png_u32 "$png" 16)
  height=$(png_u32 "$png" 20)
  [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "${size}x${size} icon is ${width}x${height}"
  [ "$(od -An -tu1 -j 25 -N 1 "$png" | tr -d ' ')" = 6 ] || fail "${size}x${size} icon has no alpha channel"
  # Something drawn on a transparent ground: neither empty nor a filled square.
  cover=$(convert "$png" -alpha extract -format '%[fx:mean]' info:)
  awk -v c="$cover" 'BEGIN { exit !(c > 0.2 && c < 0.9) }' || fail "${size}x${size} icon covers $cover of its square"
done
cmp -s "$ICONS/scalable/apps/$TAMAROKU_APP_ID.svg" "$SOURCE/assets/crab.svg" || fail "the scalable icon is not assets/crab.svg"

# --- the program starts ------------------------------------------------------------------------------
step "starting the unpacked program through the moved launcher under Xvfb"
if [ -x "$PROGRAM" ] && [ -x "$SCRATCH/launcher" ]; then
  export XDG_RUNTIME_DIR=$SCRATCH/runtime
  mkdir -m 0700 "$XDG_RUNTIME_DIR"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp 3>"$SCRATCH/display" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$SCRATCH/display" ] && break
    sleep 0.05
  done
  export DISPLAY=":$(tr -d '\n' <"$SCRATCH/display")"
  unset WAYLAND_DISPLAY
  QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy "$SCRATCH/launcher" >"$SCRATCH/game.log" 2>&1 &
  GAME_PID=$!
  window=
  for _ in $(seq 300); do
    window=$(xdotool search --all --onlyvisible --pid "$GAME_PID" --name '^tamaroku$' 2>/dev/null | sed -n 1p || true)
    [ -n "$window" ] && break
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.05
  done
  if [ -n "$window" ]; then
    step "window $window shown by pid $GAME_PID"
    [ "$(readlink "/proc/$GAME_PID/exe")" = "$PROGRAM" ] || fail "the window belongs to $(readlink "/proc/$GAME_PID/exe")"
    [ "$(readlink "/proc/$GAME_PID/cwd")" = "$SOUNDS_DIR" ] || fail "the program runs in $(readlink "/proc/$GAME_PID/cwd")"
  else
    cat "$SCRATCH/game.log" >&2
    fail "the unpacked program showed no window within 15 s"
  fi
  # A polite stop first; the program may turn it into a quit request, so SIGKILL after a grace period.
  kill -TERM "$GAME_PID" 2>/dev/null || true
  for _ in $(seq 40); do
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.05
  done
  kill -KILL "$GAME_PID" 2>/dev/null || true
  wait "$GAME_PID" 2>/dev/null || true
  GAME_PID=
fi

if [ "$FAILURES" -ne 0 ]; then
  echo "package: $FAILURES check(s) failed" >&2
  exit 1
fi
echo "package: all checks passed ($(basename "$DEB"), $(stat -c %s "$DEB") bytes)"
