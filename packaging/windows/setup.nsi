; The setup program of the 32-bit Windows programs (scripts/package-windows.sh):
; a per-user install without administrator rights to
; %LOCALAPPDATA%\Programs\Digestpad, Start-menu shortcuts for Digestpad and
; Cloakpad, "Digestpad" in Explorer's menu of any file, and an uninstaller in
; Apps & features that leaves the user's settings (%APPDATA%\Digestpad) alone.
; Installing over an installed version replaces it where it is. /S installs
; and uninstalls silently; /PATH also puts the folder on the user's PATH.
;   makensis -DVERSION=1.0.0 -DSTAGE=dir -DICON=file.ico -DOUTFILE=setup.exe setup.nsi
Unicode true
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "Sections.nsh"
!include "StrFunc.nsh"
!include "WinMessages.nsh"
${StrStr}

${UnStrRep}

!define PRODUCT "Digestpad"
!define PUBLISHER "Digestpad"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Digestpad"
!define MENU_KEY "Software\Classes\*\shell\Digestpad"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Digestpad"
; An installed version is replaced in its own folder.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "MIT licence"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Russian"

Section "Digestpad, Cloakpad, digestsum and cloakcrypt" SecPrograms
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${STAGE}\Digestpad.exe"
  File "${STAGE}\Cloakpad.exe"
  File "${STAGE}\digestsum.exe"
  File "${STAGE}\cloakcrypt.exe"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\Digestpad.lnk" "$INSTDIR\Digestpad.exe" "" "$INSTDIR\Digestpad.exe" 0
  CreateShortcut "$SMPROGRAMS\Cloakpad.lnk" "$INSTDIR\Cloakpad.exe" "" "$INSTDIR\Cloakpad.exe" 0

  ; Explorer's menu of any file: the file's digests in Digestpad.
  WriteRegStr HKCU "${MENU_KEY}" "" "Digestpad"
  WriteRegStr HKCU "${MENU_KEY}" "Icon" "$INSTDIR\Digestpad.exe"
  WriteRegStr HKCU "${MENU_KEY}\command" "" '"$INSTDIR\Digestpad.exe" "%1"'

  ; Apps & features.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Digestpad.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; The folder of digestsum.exe and cloakcrypt.exe on the user's PATH: asked
; for, not given.
Section /o "Add digestsum and cloakcrypt to PATH" SecPath
  ReadRegStr $0 HKCU "Environment" "Path"
  ${StrStr} $1 ";$0;" ";$INSTDIR;"
  ${If} $1 == ""
    ${If} $0 == ""
      WriteRegExpandStr HKCU "Environment" "Path" "$INSTDIR"
    ${Else}
      WriteRegExpandStr HKCU "Environment" "Path" "$0;$INSTDIR"
    ${EndIf}
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=2000
  ${EndIf}
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "AddedToPath" 1
SectionEnd

; /PATH asks for the PATH section without the pages (with /S, for scripts).
Function .onInit
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/PATH" $R1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecPath} ${SF_SELECTED}
  ${EndIf}
  !insertmacro MUI_LANGDLL_DISPLAY
FunctionEnd

Function un.onInit
  !insertmacro MUI_UNGETLANGUAGE
FunctionEnd

Section "Uninstall"
  ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "AddedToPath"
  ${If} $0 == 1
    ReadRegStr $1 HKCU "Environment" "Path"
    ${UnStrRep} $1 ";$1;" ";$INSTDIR;" ";"
    ; Without the separators added above.
    StrCpy $2 $1 1
    ${If} $2 == ";"
      StrCpy $1 $1 "" 1
    ${EndIf}
    StrCpy $2 $1 1 -1
    ${If} $2 == ";"
      StrCpy $1 $1 -1
    ${EndIf}
    ${If} $1 == ""
      DeleteRegValue HKCU "Environment" "Path"
    ${Else}
      WriteRegExpandStr HKCU "Environment" "Path" "$1"
    ${EndIf}
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=2000
  ${EndIf}

  Delete "$SMPROGRAMS\Digestpad.lnk"
  Delete "$SMPROGRAMS\Cloakpad.lnk"
  DeleteRegKey HKCU "${MENU_KEY}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  Delete "$INSTDIR\Digestpad.exe"
  Delete "$INSTDIR\Cloakpad.exe"
  Delete "$INSTDIR\digestsum.exe"
  Delete "$INSTDIR\cloakcrypt.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: nothing of the user's is taken with it. The settings in
  ; %APPDATA%\Digestpad stay.
  RMDir "$INSTDIR"
SectionEnd
