; Installer for the Tesmar DSP plug-in: finds the player's folder from its
; uninstall entry, refuses a folder without the player, copies the DLL into
; its Plugins folder and writes an uninstaller beside it. /S runs silently;
; /D=FOLDER names the player's folder instead of the registry.
;
; makensis -DVERSION=1.0 -DFILE_VERSION=1.0.0.0 -DDLL=path\dsp_tesmar.dll -DOUTFILE=setup.exe
;          [-DTARGET=amd64-unicode] dsp_tesmar.nsi

!ifndef VERSION | FILE_VERSION | DLL | OUTFILE
  !error "define VERSION, FILE_VERSION, DLL and OUTFILE"
!endif
!ifndef TARGET
  !define TARGET x86-unicode
!endif
Unicode true
Target ${TARGET}

!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "MUI2.nsh"
!include "player.nsh"

!define OWN_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\dsp_tesmar"
!define UNINSTALLER "dsp_tesmar-uninstall.exe"

Name "Tesmar DSP ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show
BrandingText "Tesmar DSP ${VERSION}"

VIProductVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "Tesmar DSP"
VIAddVersionKey /LANG=1033 "FileDescription" "Tesmar DSP plug-in installer"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 The Tesmar developers"

!define MUI_DIRECTORYPAGE_TEXT_TOP "Setup will install Tesmar DSP into the Plugins folder of the player below. If the player is installed elsewhere, choose its folder (the one that holds ${PLAYER_EXE})."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Player folder"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "Tesmar DSP is installed. Choose it in the player's DSP/effect plug-in settings."
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; $0: a command line from the registry, such as "C:\A B\uninstall.exe" /x;
; leaves the folder of the program it names in $0.
Function folder_of_command
  Push $1
  Push $2
  StrCpy $1 $0 1
  ${If} $1 == '"'
    StrCpy $0 $0 "" 1
    StrCpy $2 0
    ${Do}
      StrCpy $1 $0 1 $2
      ${IfThen} $1 == "" ${|} ${ExitDo} ${|}
      ${IfThen} $1 == '"' ${|} ${ExitDo} ${|}
      IntOp $2 $2 + 1
    ${Loop}
    StrCpy $0 $0 $2
  ${EndIf}
  ${GetParent} $0 $0
  Pop $2
  Pop $1
FunctionEnd

; The player's folder from its uninstall entry (machine-wide, then the
; user's own), or "" when it has none.
Function find_player
  ${ForEach} $3 1 2 + 1
    ${If} $3 == 1
      ReadRegStr $0 HKLM "${PLAYER_UNINSTALL_KEY}" "InstallLocation"
    ${Else}
      ReadRegStr $0 HKCU "${PLAYER_UNINSTALL_KEY}" "InstallLocation"
    ${EndIf}
    ${If} $0 == ""
      ${If} $3 == 1
        ReadRegStr $0 HKLM "${PLAYER_UNINSTALL_KEY}" "UninstallString"
      ${Else}
        ReadRegStr $0 HKCU "${PLAYER_UNINSTALL_KEY}" "UninstallString"
      ${EndIf}
      ${If} $0 != ""
        Call folder_of_command
      ${EndIf}
    ${EndIf}
    ${IfThen} $0 != "" ${|} ${ExitFor} ${|}
  ${Next}
FunctionEnd

Function .onInit
  ; /D= on the command line has already set the folder.
  ${If} $INSTDIR == ""
    Call find_player
    StrCpy $INSTDIR $0
  ${EndIf}
FunctionEnd

; Keeps Next disabled until the folder holds the player.
Function .onVerifyInstDir
  ${IfNot} ${FileExists} "$INSTDIR\${PLAYER_EXE}"
    Abort
  ${EndIf}
FunctionEnd

Section "Tesmar DSP"
  ; The directory page already checked this; a silent run has no page.
  ${If} $INSTDIR == ""
  ${OrIfNot} ${FileExists} "$INSTDIR\${PLAYER_EXE}"
    MessageBox MB_OK|MB_ICONSTOP "The player was not found in $\"$INSTDIR$\" (no ${PLAYER_EXE}). Nothing was installed." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  SetOutPath "$INSTDIR\Plugins"
  ; Replaces an earlier version in place; plugin.ini is left as it is.
  File "/oname=dsp_tesmar.dll" "${DLL}"
  WriteUninstaller "$INSTDIR\Plugins\${UNINSTALLER}"
  WriteRegStr HKLM "${OWN_UNINSTALL_KEY}" "DisplayName" "Tesmar DSP ${VERSION} (player plug-in)"
  WriteRegStr HKLM "${OWN_UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${OWN_UNINSTALL_KEY}" "Publisher" "The Tesmar developers"
  WriteRegStr HKLM "${OWN_UNINSTALL_KEY}" "InstallLocation" "$INSTDIR\Plugins"
  WriteRegStr HKLM "${OWN_UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Plugins\${UNINSTALLER}"'
  WriteRegStr HKLM "${OWN_UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Plugins\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${OWN_UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${OWN_UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ; The uninstaller lives in the Plugins folder. plugin.ini stays: it holds
  ; the user's settings and those of other plug-ins.
  Delete "$INSTDIR\dsp_tesmar.dll"
  Delete "$INSTDIR\${UNINSTALLER}"
  DeleteRegKey HKLM "${OWN_UNINSTALL_KEY}"
SectionEnd
