#!/usr/bin/env bash
# End to end under Wine: how tamsel-cursors.exe starts, from the shell as a user would run it.
#   exe_start.sh <tamsel-cursors.exe> <scenario>
# Each scenario seeds the user's cursor key and data folder, runs the program once and checks the
# exit status, every value of the key (type and data, deleted names gone) and the data folder.
set -euo pipefail
exe=$1
scenario=$2
: "${TAMSEL_WINEPREFIX:?the Wine prefix of the test session is not set}"
export WINEPREFIX=$TAMSEL_WINEPREFIX WINEDEBUG=-all
wine=/usr/lib/wine/wine64
key='HKCU\Control Panel\Cursors'

local_app_data=$("$wine" cmd /c echo %LOCALAPPDATA% | tr -d '\r')
data_folder="$("$wine" winepath -u "$local_app_data")/TamselSoftware/Tamsel Cursors"
work=$(mktemp -d)
cleanup() {
    "$wine" reg delete "$key" /f >/dev/null 2>&1 || true
    rm -rf "$data_folder" "$work"
}
trap cleanup EXIT

failed=0
fail() {
    echo "FAIL [$scenario]: $*" >&2
    failed=1
}

reg_add() { # name type data; an empty name is the default value
    local name=(/v "$1")
    [ -n "$1" ] || name=(/ve)
    "$wine" reg add "$key" "${name[@]}" /t "$2" /d "$3" /f >/dev/null
}

# The values of the key, one "name<TAB>type<TAB>data" line each, sorted.
key_values() {
    "$wine" reg query "$key" 2>/dev/null | tr -d '\r' | sed -n 's/^    \(.*\)    \(REG_[A-Z_]*\)    \(.*\)$/\1\t\2\t\3/p' |
        LC_ALL=C sort
}

expect_key() { # expected lines, as key_values prints them
    local want got
    want=$(printf '%s\n' "$@" | LC_ALL=C sort)
    got=$(key_values)
    [ "$got" = "$want" ] || fail "cursor key differs:"$'\n'"$(diff <(echo "$want") <(echo "$got") || true)"
}

# A pack is applied: its values are in the key, beside a value that belongs to no scheme, and its
# copies, the settings and (when given) a backup are in the data folder.
pack_applied() { # [backup.json text]
    "$wine" reg delete "$key" /f >/dev/null 2>&1 || true
    reg_add "" REG_SZ "Neon Arcade"
    reg_add Arrow REG_SZ "$local_app_data\\TamselSoftware\\Tamsel Cursors\\packs\\neon-arcade\\arrow.ani"
    reg_add Hand REG_SZ "$local_app_data\\TamselSoftware\\Tamsel Cursors\\packs\\neon-arcade\\hand.ani"
    reg_add CursorBaseSize REG_DWORD 64
    reg_add ContactVisualization REG_DWORD 1
    rm -rf "$data_folder"
    mkdir -p "$data_folder/packs/neon-arcade"
    printf 'RIFF' >"$data_folder/packs/neon-arcade/arrow.ani"
    printf '{\n  "pack": "neon-arcade",\n  "size": 64,\n  "sparkles": false,\n  "trail": false\n}' \
        >"$data_folder/settings.json"
    if [ $# -gt 0 ]; then
        printf '%s' "$1" >"$data_folder/backup.json"
    fi
}

pack_values=(
    $'(Default)\tREG_SZ\tNeon Arcade'
    $'Arrow\tREG_SZ\t'"$local_app_data"'\TamselSoftware\Tamsel Cursors\packs\neon-arcade\arrow.ani'
    $'Hand\tREG_SZ\t'"$local_app_data"'\TamselSoftware\Tamsel Cursors\packs\neon-arcade\hand.ani'
    $'CursorBaseSize\tREG_DWORD\t0x40'
    $'ContactVisualization\tREG_DWORD\t0x1'
)

# The user's own scheme from before the first pack: "Hand" did not exist then, and the name that
# belongs to no scheme must not reach the key.
saved_scheme='{
  "values": {
    "": {
      "t": "Sz",
      "v": "Windows Default"
    },
    "Arrow": {
      "t": "ExpandSz",
      "v": "%SystemRoot%\\cursors\\aero_arrow.cur"
    },
    "CursorBaseSize": {
      "t": "Dword",
      "v": 48
    },
    "IBeam": {
      "t": "ExpandSz",
      "v": ""
    },
    "Not A Scheme Value": {
      "t": "Sz",
      "v": "x"
    },
    "Scheme Source": {
      "t": "Dword",
      "v": 2
    }
  }
}'
restored_values=(
    $'(Default)\tREG_SZ\tWindows Default'
    $'Arrow\tREG_EXPAND_SZ\t%SystemRoot%\\cursors\\aero_arrow.cur'
    $'CursorBaseSize\tREG_DWORD\t0x30'
    $'IBeam\tREG_EXPAND_SZ\t'
    $'Scheme Source\tREG_DWORD\t0x2'
    $'ContactVisualization\tREG_DWORD\t0x1'
)

# A "Dword" beyond 32 bits.
damaged_backup='{"values": {"CursorBaseSize": {"t": "Dword", "v": 4294967296}}}'

run() { # arguments...; sets status and err
    status=0
    "$wine" "$exe" "$@" >/dev/null 2>"$work/err" || status=$?
    err=$(tr -d '\r' <"$work/err")
}

expect_status() {
    [ "$status" -eq "$1" ] || fail "exit status $status, expected $1 (stderr: $err)"
}

expect_removed() {
    [ ! -e "$data_folder" ] || fail "the data folder is still there: $(ls -A "$data_folder")"
}

expect_backup_kept() { # original text
    if [ ! -f "$data_folder/backup.json" ]; then
        fail "backup.json is gone"
    elif [ "$(cat "$data_folder/backup.json")" != "$1" ]; then
        fail "backup.json was changed"
    fi
}

# Not restore mode: the start ends where the window shell would be built, and nothing is touched.
expect_normal_start() { # arguments...
    pack_applied "$saved_scheme"
    run "$@"
    expect_status 101
    local message='error while running Tamsel Cursors: the window shell could not be built'
    [ "$err" = "$message" ] || fail "stderr is \"$err\""
    expect_key "${pack_values[@]}"
    expect_backup_kept "$saved_scheme"
}

case $scenario in
restore_saved_scheme)
    pack_applied "$saved_scheme"
    run --restore
    expect_status 0
    expect_key "${restored_values[@]}"
    expect_removed
    ;;
restore_without_backup_with_both_flags)
    pack_applied
    run --minimized --restore
    expect_status 0
    expect_key "${pack_values[@]}"
    expect_removed
    ;;
restore_damaged_backup)
    pack_applied "$damaged_backup"
    run --restore
    expect_status 0
    expect_key "${pack_values[@]}"
    expect_backup_kept "$damaged_backup"
    [ -f "$data_folder/settings.json" ] || fail "settings.json is gone"
    ;;
normal_start)
    expect_normal_start
    ;;
misspelt_restore_flag)
    expect_normal_start --Restore
    ;;
*)
    echo "unknown scenario $scenario" >&2
    exit 2
    ;;
esac
exit "$failed"
