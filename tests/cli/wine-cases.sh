#!/bin/bash
# The Windows build of mirvak: cross-builds mirvak.exe with MinGW-w64, then runs the command-line
# cases against it under Wine and compares every byte it prints or writes with what the native
# mirvak prints or writes for the same case. Messages on standard error are not compared: they
# name paths and system reasons the Windows way.
#
# Usage: wine-cases.sh SOURCE_DIR NATIVE_MIRVAK BUILD_DIR
# Exit status: 0 when every case agrees, 1 when one does not or the cross-build fails, 77 when
# the cases cannot run here (the reason is printed).
set -u

source_dir=$1
native=$2
build_dir=$3
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64

skip() {
  echo "SKIPPED: $*"
  exit 77
}

command -v x86_64-w64-mingw32-g++-posix >/dev/null ||
  skip "MinGW-w64 is not installed (Debian package mingw-w64)"

mkdir -p "$build_dir"
echo "Cross-building mirvak.exe in $build_dir"
if ! { cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release \
         -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64.cmake" \
         -DMIRVAK_BUILD_APP=OFF -DMIRVAK_BUILD_TESTS=OFF -DMIRVAK_BUILD_BENCH=OFF &&
       cmake --build "$build_dir" --target mirvak -j2; } >"$build_dir/cross-build.log" 2>&1; then
  tail -n 30 "$build_dir/cross-build.log"
  echo "FAILED: the cross-build of mirvak.exe (log: $build_dir/cross-build.log)"
  exit 1
fi
exe=$build_dir/cli/mirvak.exe

[ -x "$wine" ] || skip "Wine is not installed (Debian package wine64); the cross-build passed"

work=$(mktemp -d)
# The Wine server of the prefix outlives the programs; it goes before the prefix does.
trap '"$wineserver" -k 2>/dev/null; "$wineserver" -w 2>/dev/null; rm -rf "$work"' EXIT
export WINEPREFIX=$work/prefix WINEDEBUG=-all
# The Wine server otherwise ends three seconds after its last program, and a program started as
# it ends is refused by Wine itself: a machine busy with other tests makes that likely. Started
# persistent before anything else, it stays until the trap above ends it.
mkdir -p "$WINEPREFIX"
"$wineserver" -p 2>"$work/wineserver.err" ||
  skip "the Wine server cannot start here: $(tr '\n' ' ' <"$work/wineserver.err")"
# The first start sets up the Wine prefix.
if ! version=$(timeout 300 "$wine" "$exe" --version 2>"$work/wine-start.err"); then
  skip "Wine cannot start here: $(tail -n 3 "$work/wine-start.err" | tr '\n' ' ')"
fi
[ "$version" = "$("$native" --version)" ] || { echo "FAILED: --version gave '$version'"; exit 1; }

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# Documents, one file each: name, then the bytes as printf writes them.
mkdir -p "$work/docs"
document() { printf "$2" >"$work/docs/$1"; }
document lf 'cats are animals.\nare cats animals? are dogs animals?\n'
document crlf 'cats are mammals.\r\nmammals are animals.\r\nare cats animals?\r\n'
document cr 'cats are animals.\rare cats animals?'
document windows-1252 'caf\351s are hot.\r\n\200 is money.\r\nare caf\351s hot?\r\n'
document utf8-mark '\357\273\277cats are mammals.\nare cats mammals?'
document utf16le '\377\376c\0a\0t\0s\0.\0\r\0\n\0a\0r\0e\0 \0c\0a\0t\0s\0 \0d\0o\0g\0s\0?\0'
document utf16be '\376\377\0c\0a\0t\0s\0.\0\n\0a\0r\0e\0 \0c\0a\0t\0s\0 \0d\0o\0g\0s\0?'
document nul-bytes 'a\0b are cats.\nare a\0b cats?\n'
document old-answers 'tom is a cat.\r\nis tom a cat?\r\n--------ANSWERS---------\r\nold\r\n'
document empty ''
# Words equal without regard to case only under Unicode's full case folding: both builds must fold
# them alike, from the same table.
document folding 'stra\303\237e are roads.\nare STRASSE roads?\n\316\277\316\264\316\277\317\202 are ways.\nare \316\237\316\224\316\237\316\243 ways?\n\304\260stanbul are cities.\nare i\314\207stanbul cities?\n\307\205ungla are forests.\nare \307\204UNGLA forests? are \307\206ungla forests?\n\357\254\201sh are animals.\nare FISH animals?\n\341\272\236 are letters.\nare ss letters?\n'

# Runs mirvak.exe in the Windows side's folder on DOC with the arguments that follow.
windows_side() {
  local doc=$1
  shift
  (cd "$work/windows" && "$wine" "$exe" "$@" <"$work/docs/$doc" >"$work/windows.out" \
     2>"$work/windows.err"
   echo $? >"$work/windows.status")
}

# Runs one case both ways in fresh copies of the documents; standard output, the exit status and
# the document afterwards must agree.
compare() {
  local name=$1 doc=$2
  shift 2
  for side in native windows; do
    rm -rf "$work/$side"
    mkdir -p "$work/$side"
    cp "$work/docs/$doc" "$work/$side/$doc"
  done
  (cd "$work/native" && "$native" "$@" <"$work/docs/$doc" >"$work/native.out" 2>/dev/null
   echo $? >"$work/native.status")
  windows_side "$doc" "$@"
  # Every failure of mirvak's own says why on standard error, beginning "mirvak:". A different
  # exit status without one is Wine failing to start the program: that case is tried once more,
  # on a fresh copy, and said so.
  if ! cmp -s "$work/native.status" "$work/windows.status" &&
    ! grep -q '^mirvak:' "$work/windows.err"; then
    echo "NOTE: $name: Wine gave exit status $(cat "$work/windows.status") without a word from" \
      "mirvak ($(head -c 300 "$work/windows.err" | tr '\n' ' ')); tried once more"
    rm -rf "$work/windows"
    mkdir -p "$work/windows"
    cp "$work/docs/$doc" "$work/windows/$doc"
    windows_side "$doc" "$@"
  fi
  if ! cmp -s "$work/native.status" "$work/windows.status"; then
    fail "$name: exit status $(cat "$work/windows.status"), natively $(cat "$work/native.status")"
    echo "  what the Windows side said: $(head -c 600 "$work/windows.err" | tr '\n' ' ')"
  fi
  cmp -s "$work/native.out" "$work/windows.out" || fail "$name: standard output differs"
  cmp -s "$work/native/$doc" "$work/windows/$doc" || fail "$name: the document differs afterwards"
}

for doc in lf crlf cr windows-1252 utf8-mark utf16le utf16be nul-bytes old-answers empty folding; do
  compare "$doc, printed" "$doc" "$doc"
  compare "$doc, in place" "$doc" -i "$doc"
  compare "$doc, standard input" "$doc"
done
compare "answers" lf --answers lf
compare "JSON" windows-1252 --json windows-1252
compare "in place with answers" crlf -i --answers crlf
compare "folding, answers" folding --answers folding
grep -q ' - maybe$' "$work/windows.out" && fail "a word that folds to another was not found: $(cat "$work/windows.out")"
compare "a missing file" lf missing.txt
compare "bad usage" lf --bogus

# A name outside ASCII and the code page, written in place.
cp "$work/docs/crlf" "$work/docs/wé ü ж.txt"
compare "a non-ASCII file name, in place" "wé ü ж.txt" -i "wé ü ж.txt"
[ "$(cat "$work/windows.status")" = 0 ] || fail "the non-ASCII name was not written"

# Invalid UTF-16 is refused and the file kept.
printf '\377\376a\0\0\330' >"$work/docs/lone-surrogate"
compare "a lone surrogate, in place" lone-surrogate -i lone-surrogate
[ "$(cat "$work/windows.status")" = 1 ] || fail "a lone surrogate was not refused"
cmp -s "$work/docs/lone-surrogate" "$work/windows/lone-surrogate" || fail "the refused file changed"

# No temporary file is left behind in the folder of an in-place write.
leftovers=$(find "$work/windows" -name '.mirvak-*' | wc -l)
[ "$leftovers" = 0 ] || fail "$leftovers temporary files left behind"

if [ "$failures" -ne 0 ]; then
  echo "$failures Windows cases failed"
  exit 1
fi
echo "Every Windows case agreed with the native mirvak (Wine: $("$wine" --version 2>/dev/null))"
