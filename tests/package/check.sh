#!/usr/bin/env bash
# Installs the build into a temporary root and packs it, then checks both the way a workstation sees
# them: the program, its menu entry and its icons where the desktop looks, and a Debian package that
# carries exactly that tree and asks for what the program needs at run time.
# Usage: check.sh BUILD_DIR INSTALL_PREFIX VERSION
set -euo pipefail
build=$1
prefix=$2
version=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
expect_contains() {  # what, text, wanted
  grep -qF -- "$3" <<<"$2" || fail "$1 lacks: $3"
}

# Width and height of a PNG, from its header.
png_size() {
  local bytes
  bytes=$(od -An -tu1 -j16 -N8 "$1" | tr -s ' ' ' ')
  read -r w1 w2 w3 w4 h1 h2 h3 h4 <<<"$bytes"
  echo "$(((w1 << 24) | (w2 << 16) | (w3 << 8) | w4))x$(((h1 << 24) | (h2 << 16) | (h3 << 8) | h4))"
}

root=$work/root
DESTDIR=$root cmake --install "$build" >"$work/install.log"
usr=$root$prefix

[ -x "$usr/bin/huji" ] || fail "no program at $prefix/bin/huji"
desktop=$usr/share/applications/huji.desktop
if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate refuses huji.desktop"
  entry=$(cat "$desktop")
  expect_contains huji.desktop "$entry" "Name=户籍管理系统"
  expect_contains huji.desktop "$entry" "Exec=huji"
  expect_contains huji.desktop "$entry" "Icon=huji"
  expect_contains huji.desktop "$entry" "Categories=Office;"
  grep -q '^Comment=.*[户人]' "$desktop" || fail "huji.desktop has no Chinese comment"
  grep -q '^Comment\[en\]=[A-Za-z]' "$desktop" || fail "huji.desktop has no English comment"
else
  fail "no menu entry at $prefix/share/applications/huji.desktop"
fi
for size in 16 22 24 32 48 64 128 256; do
  icon=$usr/share/icons/hicolor/${size}x${size}/apps/huji.png
  if [ -f "$icon" ]; then
    [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "$icon is $(png_size "$icon"), not ${size}x${size}"
  else
    fail "no icon at $icon"
  fi
done

# The paper faces travel with the program: a workstation needs none of the font packages they come from.
for font in HujiSerifCJKSC-Regular.otf HujiSerifCJKSC-Bold.otf HujiSerifCJKExtB-Regular.ttf HujiSerifCJKExtG-Regular.ttf; do
  [ -s "$usr/share/huji/fonts/$font" ] || fail "no paper font at $prefix/share/huji/fonts/$font"
done

# The installed program answers on the command line without a window.
answer=$("$usr/bin/huji" --version) || fail "huji --version exits $?"
[ "$answer" = "户籍管理系统 (huji) $version" ] || fail "huji --version says: $answer"
answer=$("$usr/bin/huji" -platform offscreen --version) || fail "huji -platform offscreen --version exits $?"
[ "$answer" = "户籍管理系统 (huji) $version" ] || fail "after the window system's option huji --version says: $answer"
help=$("$usr/bin/huji" --help) || fail "huji --help exits $?"
expect_contains "huji --help" "$help" "显示版本号 (show the version)"
status=0
"$usr/bin/huji" --no-such-option 2>"$work/refusal" || status=$?
[ "$status" -eq 2 ] || fail "an unknown option exits $status, not 2"
expect_contains "the refusal of an unknown option" "$(cat "$work/refusal")" "--no-such-option"

cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" || {
  cat "$work/cpack.log" >&2
  fail "cpack failed"
}
debs=("$work"/package/huji_*.deb)
if [ ! -f "${debs[0]}" ]; then
  fail "cpack made no huji_*.deb"
else
  deb=${debs[0]}
  info=$(dpkg-deb --info "$deb")
  expect_contains "dpkg-deb --info" "$info" "Package: huji"
  expect_contains "dpkg-deb --info" "$info" "Version: $version"
  depends=$(dpkg-deb --field "$deb" Depends)
  # Found by shlibdeps in the program's libraries, and the ones only the running program asks for.
  for wanted in libc6 libqt6widgets6 libqt6sql6 libsodium libqt6sql6-sqlite qt6-translations-l10n fonts-noto-cjk adduser; do
    expect_contains "Depends" "$depends" "$wanted"
  done
  for script in postinst postrm; do
    expect_contains "dpkg-deb --info" "$info" "$script"
  done
  mkdir "$work/control"
  dpkg-deb --control "$deb" "$work/control"
  for script in postinst postrm; do
    sh -n "$work/control/$script" || fail "$script is not a valid shell script"
  done
  expect_contains postinst "$(cat "$work/control/postinst")" "chmod 2770 /var/lib/huji"

  # The package holds the install tree, file for file, owned by root.
  contents=$(dpkg-deb --contents "$deb")
  if grep -v ' root/root ' <<<"$contents" | grep -q .; then
    fail "files not owned by root/root in the package"
  fi
  packed=$(awk '{print $NF}' <<<"$contents" | sed -e 's|^\./|/|' -e 's|/$||' | grep -v '^$' | sort)
  installed=$(cd "$root" && find . -mindepth 1 | sed 's|^\./|/|' | sort)
  if [ "$packed" != "$installed" ]; then
    fail "the package's files differ from the install tree:"
    diff <(echo "$packed") <(echo "$installed") >&2 || true
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
echo "package and install tree: all checks passed"
