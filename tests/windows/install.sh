#!/usr/bin/env bash
# End to end under Wine: the installer and the uninstaller, silent, as a package manager runs them.
#   install.sh <setup.exe> <release folder> <scenario>
# Each scenario installs into the prefix, seeds what the program leaves behind (the cursor key, the
# data folder, the start-up entry, the web view's folder), runs the uninstaller or a second setup
# and checks every file, value and folder that must be there and must be gone.
set -euo pipefail
setup=$1
app=$2
scenario=$3
: "${TAMSEL_WINEPREFIX:?the Wine prefix of the test session is not set}"
export WINEPREFIX=$TAMSEL_WINEPREFIX WINEDEBUG=-all
# Paths beyond ASCII pass between the shell and Wine as UTF-8.
export LC_ALL=C.UTF-8
# Shortcuts would otherwise make Wine write menu entries into the Linux user's home.
export WINEDLLOVERRIDES=winemenubuilder.exe=d
wine=/usr/lib/wine/wine64
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\TamselCursors'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
approved_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run'
profile_key='HKCU\Volatile Environment'

failed=0
fail() {
    echo "FAIL [$scenario]: $*" >&2
    failed=1
}

# A process started just as an idle wineserver shuts down can fail silently: one process of the
# test's own keeps the server up between steps.
keeper=
start_keeper() {
    "$wine" ping -n 3600 127.0.0.1 >/dev/null 2>&1 &
    keeper=$!
}
stop_keeper() {
    if [ -n "$keeper" ]; then
        kill "$keeper" 2>/dev/null || true
        wait "$keeper" 2>/dev/null || true
        keeper=
    fi
}
# The silent uninstaller goes on in a copy of itself after it returns; removing the uninstall entry
# is the last thing it does. (Waiting for the prefix's server to end instead would wait for the
# other tests of the session as well.)
wait_for_uninstall() {
    local _
    for _ in $(seq 600); do
        "$wine" reg query "$uninstall_key" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "the uninstall entry is still there a minute after uninstall.exe returned"
}

work=$(mktemp -d)
# Registry values the test changes in the session's shared prefix, to be put back at the end:
# "key<TAB>name<TAB>type<TAB>data", or "key<TAB>name<TAB>" for a value that was not there.
changed_values=()
set_for_test() { # key name type data
    local before
    before=$("$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        sed -n "s/^    $2    \(REG_[A-Z_]*\)    \(.*\)$/\1\t\2/p")
    changed_values+=("$1"$'\t'"$2"$'\t'"$before")
    "$wine" reg add "$1" /v "$2" /t "$3" /d "$4" /f >/dev/null
}
cleanup() {
    stop_keeper
    local entry key_name name type data
    for entry in "${changed_values[@]}"; do
        IFS=$'\t' read -r key_name name type data <<<"$entry"
        if [ -n "$type" ]; then
            "$wine" reg add "$key_name" /v "$name" /t "$type" /d "$data" /f >/dev/null 2>&1 || true
        else
            "$wine" reg delete "$key_name" /v "$name" /f >/dev/null 2>&1 || true
        fi
    done
    if [ -n "${instdir_unix:-}" ]; then
        rm -rf "$instdir_unix" "$shortcut" "$webview_folder" "$other_program" "$data_folder"
        "$wine" reg delete "$key" /f >/dev/null 2>&1 || true
        "$wine" reg delete "$uninstall_key" /f >/dev/null 2>&1 || true
        "$wine" reg delete "$run_key" /v "Tamsel Cursors" /f >/dev/null 2>&1 || true
        "$wine" reg delete "$run_key" /v "Other Program" /f >/dev/null 2>&1 || true
        "$wine" reg delete "$approved_key" /v "Tamsel Cursors" /f >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
start_keeper

# A profile whose path has spaces and letters beyond ASCII, for the rest of the test: the
# environment that programs get, and the shell folders that setup installs into.
move_profile() { # Windows path of the new profile
    local shell_folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
    set_for_test "$profile_key" USERPROFILE REG_SZ "$1"
    set_for_test "$profile_key" APPDATA REG_SZ "$1\\AppData\\Roaming"
    set_for_test "$profile_key" LOCALAPPDATA REG_SZ "$1\\AppData\\Local"
    set_for_test "$shell_folders" "Local AppData" REG_EXPAND_SZ "$1\\AppData\\Local"
    set_for_test "$shell_folders" AppData REG_EXPAND_SZ "$1\\AppData\\Roaming"
    set_for_test "$shell_folders" Programs REG_EXPAND_SZ "$1\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"
}
if [ "$scenario" = profile_with_spaces_and_accents ]; then
    move_profile 'C:\users\Zoë Ångström Niño'
fi

# shellcheck source=user_cursors.sh
source "$(dirname "$0")/user_cursors.sh"

unix_path() {
    "$wine" winepath -u "$1" | tr -d '\r'
}
app_data=$(windows_variable APPDATA)
instdir="$local_app_data\\Programs\\Tamsel Cursors"
instdir_unix=$(unix_path "$instdir")
shortcut="$(unix_path "$app_data")/Microsoft/Windows/Start Menu/Programs/Tamsel Cursors.lnk"
all_users_programs="$(unix_path 'C:\ProgramData')/Microsoft/Windows/Start Menu/Programs"
webview_folder="$(unix_path "$local_app_data")/rid.adozidevurorez.adavava"
# Something of another program's beside ours, which neither setup nor uninstall may touch.
other_program="$(unix_path "$local_app_data")/Other Program"

run_setup() {
    local status=0
    "$wine" "$setup" /S || status=$?
    [ "$status" -eq 0 ] || fail "setup /S exited with $status"
}

# As a package manager does: the quiet command from the uninstall entry.
run_uninstall() {
    local command status=0
    command=$(reg_values "$uninstall_key" | sed -n 's/^QuietUninstallString\tREG_SZ\t//p')
    [ "$command" = "\"$instdir\\uninstall.exe\" /S" ] || fail "QuietUninstallString is \"$command\""
    "$wine" "$instdir\\uninstall.exe" /S || status=$?
    [ "$status" -eq 0 ] || fail "uninstall.exe /S exited with $status"
    wait_for_uninstall
}

# The uninstaller in place (_?=), which waits for its end and stays, so that it can run again.
# "_?=" takes the rest of the command line unquoted, which Wine's own quoting of a path with
# spaces would break: a batch file passes it as written.
run_uninstall_in_place() {
    local status=0
    printf '@"%s\\uninstall.exe" /S _?=%s\r\n@exit /b %%errorlevel%%\r\n' "$instdir" "$instdir" >"$work/in-place.bat"
    "$wine" cmd /c "$("$wine" winepath -w "$work/in-place.bat" | tr -d '\r')" || status=$?
    [ "$status" -eq 0 ] || fail "uninstall.exe /S _?= exited with $status (run $1)"
}

relative_tree() { # folder: every file and folder below it, one relative path a line
    (cd "$1" && find . -mindepth 1 | LC_ALL=C sort)
}

expect_installed() {
    if [ ! -d "$instdir_unix" ]; then
        fail "nothing in $instdir"
        return
    fi
    local want got
    want=$( (relative_tree "$app"; echo ./uninstall.exe) | LC_ALL=C sort)
    got=$(relative_tree "$instdir_unix")
    [ "$got" = "$want" ] || fail "installed files differ:"$'\n'"$(diff <(echo "$want") <(echo "$got") || true)"
    diff -r -q -x uninstall.exe "$app" "$instdir_unix" >/dev/null || fail "installed files differ in content"
    [ "$(ls -A "$(dirname "$instdir_unix")")" = "Tamsel Cursors" ] || fail "more than Tamsel Cursors in Programs"

    [ -f "$shortcut" ] || fail "no Start menu shortcut at $shortcut"
    # The shell link names its target's path item by item and its working folder whole, in UTF-16.
    python3 -c 'import sys; link = open(sys.argv[1], "rb").read()
sys.exit(not all(s.encode("utf-16-le") in link for s in sys.argv[2:]))' \
        "$shortcut" "$instdir" tamsel-cursors.exe || fail "the shortcut does not lead to $instdir\\tamsel-cursors.exe"
    [ ! -e "$all_users_programs/Tamsel Cursors.lnk" ] || fail "a shortcut for all users"
    "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\TamselCursors' >/dev/null 2>&1 &&
        fail "an uninstall entry for all users"

    local values size
    values=$(reg_values "$uninstall_key")
    size=$(sed -n 's/^EstimatedSize\tREG_DWORD\t//p' <<<"$values")
    want=$(printf '%s\n' \
        $'DisplayName\tREG_SZ\tTamsel Cursors' \
        $'DisplayVersion\tREG_SZ\t1.0.2' \
        $'Publisher\tREG_SZ\tTamselSoftware' \
        $'DisplayIcon\tREG_SZ\t'"$instdir"'\tamsel-cursors.exe' \
        $'InstallLocation\tREG_SZ\t'"$instdir" \
        $'UninstallString\tREG_SZ\t"'"$instdir"'\uninstall.exe"' \
        $'QuietUninstallString\tREG_SZ\t"'"$instdir"'\uninstall.exe" /S' \
        $'NoModify\tREG_DWORD\t0x1' \
        $'NoRepair\tREG_DWORD\t0x1' \
        $'EstimatedSize\tREG_DWORD\t'"$size" | LC_ALL=C sort)
    [ "$values" = "$want" ] || fail "uninstall entry differs:"$'\n'"$(diff <(echo "$want") <(echo "$values") || true)"
    # EstimatedSize is in KiB: within a KiB a file of what is installed.
    local bytes files
    bytes=$(find "$instdir_unix" -type f -printf '%s\n' | awk '{ total += $1 } END { print total }')
    files=$(find "$instdir_unix" -type f | wc -l)
    if [ -z "$size" ] || ((size * 1024 + files * 1024 < bytes || size * 1024 > bytes + files * 1024)); then
        fail "EstimatedSize $size KiB for $bytes bytes in $files files"
    fi
}

# What the program leaves behind while it is installed: an applied pack with the user's scheme
# saved, the start-up entry (enabled), the web view's profile. Beside it, another program's files
# and start-up entry.
program_used() { # [backup.json text]
    pack_applied "$@"
    "$wine" reg add "$run_key" /v "Tamsel Cursors" /d "\"$instdir\\tamsel-cursors.exe\" --minimized" /f >/dev/null
    "$wine" reg add "$approved_key" /v "Tamsel Cursors" /t REG_BINARY /d 020000000000000000000000 /f >/dev/null
    "$wine" reg add "$run_key" /v "Other Program" /d 'C:\other\other.exe' /f >/dev/null
    mkdir -p "$webview_folder/EBWebView/Default" "$other_program"
    printf 'x' >"$webview_folder/EBWebView/Default/Preferences"
    printf 'keep' >"$other_program/keep.txt"
}

expect_run_values() { # expected lines of the Run key, as reg_values prints them
    local want got
    want=$(printf '%s\n' "$@" | LC_ALL=C sort)
    got=$(reg_values "$run_key")
    [ "$got" = "$want" ] || fail "Run key differs:"$'\n'"$(diff <(echo "$want") <(echo "$got") || true)"
}

other_run_value=$'Other Program\tREG_SZ\tC:\\other\\other.exe'

# Everything of the program is gone, the other program's things are there.
expect_uninstalled() {
    [ ! -e "$instdir_unix" ] || fail "the install folder is still there: $(relative_tree "$instdir_unix" | head -5)"
    [ ! -e "$shortcut" ] || fail "the shortcut is still there"
    [ -z "$(reg_values "$uninstall_key")" ] || fail "the uninstall entry is still there"
    expect_run_values "$other_run_value"
    [ -z "$(reg_values "$approved_key" | grep '^Tamsel Cursors	')" ] || fail "the StartupApproved value is still there"
    [ ! -e "$webview_folder" ] || fail "the web view's folder is still there"
    [ "$(cat "$other_program/keep.txt" 2>/dev/null)" = keep ] || fail "another program's file was touched"
}

# The version resources of a Windows executable, as resource script text.
version_info() { # exe
    x86_64-w64-mingw32-windres -i "$1" -O rc 2>/dev/null | tr -d '\r' | sed -n '/VERSIONINFO/,$p'
}

expect_version() { # exe, then "key value" pairs that its string table must hold
    local exe=$1 text
    shift
    text=$(version_info "$exe")
    [ -n "$text" ] || fail "$exe has no version resource"
    while [ $# -gt 0 ]; do
        grep -qF "VALUE \"$1\", \"$2\"" <<<"$text" || fail "$(basename "$exe"): $1 is not \"$2\""
        shift 2
    done
}

case $scenario in
silent_install)
    run_setup
    expect_installed
    expect_version "$instdir_unix/tamsel-cursors.exe" ProductName "Tamsel Cursors" CompanyName TamselSoftware \
        FileVersion 1.0.2 ProductVersion 1.0.2 OriginalFilename tamsel-cursors.exe
    expect_version "$setup" ProductName "Tamsel Cursors" CompanyName TamselSoftware \
        FileDescription "Tamsel Cursors Setup" FileVersion 1.0.2 ProductVersion 1.0.2
    # The installed program's restore mode, from the install folder.
    pack_applied "$saved_scheme"
    status=0
    "$wine" "$instdir\\tamsel-cursors.exe" --restore || status=$?
    [ "$status" -eq 0 ] || fail "tamsel-cursors.exe --restore exited with $status"
    expect_key "${restored_values[@]}"
    expect_removed
    ;;
uninstall_saved_scheme | profile_with_spaces_and_accents)
    run_setup
    expect_installed
    program_used "$saved_scheme"
    run_uninstall
    expect_key "${restored_values[@]}"
    expect_removed
    expect_uninstalled
    ;;
uninstall_without_backup)
    run_setup
    program_used
    run_uninstall
    # Nothing saved, nothing to give back: the key stays as it is.
    expect_key "${pack_values[@]}"
    expect_removed
    expect_uninstalled
    ;;
uninstall_damaged_backup)
    run_setup
    program_used "$damaged_backup"
    run_uninstall
    # The restore fails and keeps the data folder with the saved scheme, for another try.
    expect_key "${pack_values[@]}"
    expect_backup_kept "$damaged_backup"
    [ -f "$data_folder/settings.json" ] || fail "settings.json is gone"
    expect_uninstalled
    ;;
uninstall_without_program_file)
    run_setup
    program_used "$saved_scheme"
    rm "$instdir_unix/tamsel-cursors.exe"
    run_uninstall
    # Without the program nothing can be restored: the user's saved scheme stays where it was.
    expect_key "${pack_values[@]}"
    expect_backup_kept "$saved_scheme"
    expect_uninstalled
    ;;
uninstall_twice)
    run_setup
    program_used "$saved_scheme"
    run_uninstall_in_place 1
    run_uninstall_in_place 2
    expect_key "${restored_values[@]}"
    expect_removed
    # In place the uninstaller cannot remove itself: it is all that is left of the install folder.
    [ "$(relative_tree "$instdir_unix")" = ./uninstall.exe ] || fail "left in the install folder: $(relative_tree "$instdir_unix")"
    rm -f "$instdir_unix/uninstall.exe"
    rmdir "$instdir_unix"
    expect_uninstalled
    ;;
upgrade_keeps_user_data)
    run_setup
    program_used "$saved_scheme"
    settings_before=$(cat "$data_folder/settings.json")
    approved_before=$(reg_values "$approved_key")
    # What an older version left: a pack this one does not ship, and a different program file.
    mkdir -p "$instdir_unix/packs/retired-pack"
    printf '{}' >"$instdir_unix/packs/retired-pack/scheme.json"
    printf 'older' >"$instdir_unix/tamsel-cursors.exe"
    run_setup
    expect_installed
    expect_key "${pack_values[@]}"
    expect_backup_kept "$saved_scheme"
    [ "$(cat "$data_folder/settings.json" 2>/dev/null)" = "$settings_before" ] || fail "settings.json was changed"
    [ -f "$data_folder/packs/neon-arcade/arrow.ani" ] || fail "the applied pack's copies are gone"
    expect_run_values "$other_run_value" $'Tamsel Cursors\tREG_SZ\t"'"$instdir"'\tamsel-cursors.exe" --minimized'
    [ "$(reg_values "$approved_key")" = "$approved_before" ] || fail "the StartupApproved value was changed"
    [ -d "$webview_folder/EBWebView" ] || fail "the web view's folder is gone"
    ;;
*)
    echo "unknown scenario $scenario" >&2
    exit 2
    ;;
esac
exit "$failed"
