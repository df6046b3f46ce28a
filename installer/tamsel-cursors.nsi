; The per-user installer of Tamsel Cursors. installer/CMakeLists.txt runs makensis with
;   VERSION       1.0.2
;   OUT_FILE      the setup program to write
;   FILE_LIST     the generated .nsh with the release folder's File commands
;   ICON          the application icon
;   UNINSTALL_KEY the key name below HKCU's Uninstall key
; No administrator rights: everything goes below the user's own profile and HKEY_CURRENT_USER.

Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include "${FILE_LIST}"
!include running_instance.nsh

!define PRODUCT "Tamsel Cursors"
!define PUBLISHER "TamselSoftware"
!define EXE "tamsel-cursors.exe"
!define UNINSTALLER "uninstall.exe"
!define UNINSTALL_REG "Software\Microsoft\Windows\CurrentVersion\Uninstall\${UNINSTALL_KEY}"
!define RUN_REG "Software\Microsoft\Windows\CurrentVersion\Run"
!define STARTUP_APPROVED_REG "Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
; The Evergreen WebView2 Runtime's client key: below WOW6432Node for a per-machine runtime on
; 64-bit Windows, without it on 32-bit Windows, and below HKCU for a per-user runtime.
!define WEBVIEW2_CLIENT "Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
!define WEBVIEW2_PAGE "https://developer.microsoft.com/microsoft-edge/webview2/"
; The web view keeps its profile here, below the same base folder as the program's data folder.
!define WEBVIEW_DATA_NAME "rid.adozidevurorez.adavava"

Name "${PRODUCT}"
OutFile "${OUT_FILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
; An upgrade goes where the installed copy is.
InstallDirRegKey HKCU "${UNINSTALL_REG}" "InstallLocation"
BrandingText "${PUBLISHER}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright ${PUBLISHER}"
VIAddVersionKey /LANG=1033 "OriginalFilename" "TamselCursors-${VERSION}-setup.exe"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!insertmacro RUNNING_INSTANCE_FUNCTION ""
!insertmacro RUNNING_INSTANCE_FUNCTION "un."

Var WebView2Missing

!macro READ_WEBVIEW2_VERSION ROOT KEY
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    ReadRegStr $0 ${ROOT} "${KEY}" "pv"
  ${EndIf}
!macroend

Function .onInit
  SetShellVarContext current
  StrCpy $0 ""
  !insertmacro READ_WEBVIEW2_VERSION HKLM "SOFTWARE\WOW6432Node\${WEBVIEW2_CLIENT}"
  !insertmacro READ_WEBVIEW2_VERSION HKLM "SOFTWARE\${WEBVIEW2_CLIENT}"
  !insertmacro READ_WEBVIEW2_VERSION HKCU "Software\${WEBVIEW2_CLIENT}"
  StrCpy $WebView2Missing 0
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    StrCpy $WebView2Missing 1
    ; Silent mode goes on: a package manager installs the runtime as a dependency of its own.
    MessageBox MB_OKCANCEL|MB_ICONINFORMATION \
      "${PRODUCT} shows its window with the Microsoft Edge WebView2 Runtime, which is not installed on this computer.$\r$\n$\r$\nSetup can install ${PRODUCT} now, but its window will not open until the runtime is there. Get the free Evergreen WebView2 Runtime from Microsoft at$\r$\n${WEBVIEW2_PAGE}$\r$\n$\r$\nClick OK to install ${PRODUCT}, or Cancel to stop." \
      /SD IDOK IDOK +2
    Abort
  ${EndIf}
FunctionEnd

Section "${PRODUCT}"
  ${If} $WebView2Missing = 1
    DetailPrint "The Microsoft Edge WebView2 Runtime is not installed: get it from ${WEBVIEW2_PAGE}"
  ${EndIf}
  ; An installed copy that is running holds its files open.
  Call QuitRunningInstance
  ; The packs and the page are replaced whole, so that nothing of an older version stays behind.
  ; The data folder and the start-up entry are the user's and stay as they are.
  RMDir /r "$INSTDIR\packs"
  RMDir /r "$INSTDIR\page"
  !insertmacro INSTALL_APP_FILES
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\${EXE}"

  WriteRegStr HKCU "${UNINSTALL_REG}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_REG}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_REG}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_REG}" "DisplayIcon" "$INSTDIR\${EXE}"
  WriteRegStr HKCU "${UNINSTALL_REG}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_REG}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_REG}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_REG}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_REG}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_REG}" "EstimatedSize" $0
SectionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

; The uninstaller runs to the end whatever is already gone: a second run, or a folder that lost some
; files, removes what is there and ends with status 0.
Section "Uninstall"
  Call un.QuitRunningInstance
  ; The user's own cursors come back before the program's files go. Restore mode removes the data
  ; folder after a successful restore and keeps it (with the user's saved scheme) otherwise.
  ${If} ${FileExists} "$INSTDIR\${EXE}"
    ExecWait '"$INSTDIR\${EXE}" --restore'
  ${EndIf}
  DeleteRegValue HKCU "${RUN_REG}" "${PRODUCT}"
  DeleteRegValue HKCU "${STARTUP_APPROVED_REG}" "${PRODUCT}"

  ; The same base folder as the program's: LOCALAPPDATA, or the temporary folder without it.
  ReadEnvStr $0 LOCALAPPDATA
  ${If} $0 == ""
    StrCpy $0 $TEMP
  ${EndIf}
  RMDir /r "$0\${WEBVIEW_DATA_NAME}"
  ; The publisher's folder goes only if restore mode left it empty.
  RMDir "$0\${PUBLISHER}"

  Delete "$INSTDIR\${EXE}"
  Delete "$INSTDIR\WebView2Loader.dll"
  RMDir /r "$INSTDIR\packs"
  RMDir /r "$INSTDIR\page"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  Delete "${SHORTCUT}"
  DeleteRegKey HKCU "${UNINSTALL_REG}"
SectionEnd
