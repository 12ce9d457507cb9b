; Installer for the Tesmar DSP plug-in: finds the player's folder (its
; uninstall entry, then its default folder), refuses a folder without the
; player, puts the DLL into the player's DSP plug-in folder and writes an
; uninstaller beside it. /S runs silently; /D=FOLDER names the player's folder
; instead. Exit codes: 0 done, 2 no player found, 3 the DLL is in use (the
; player runs) and was left as it was, 4 a newer version is installed and
; was kept (installing an older version over it asks first).
;
; makensis -DVERSION=1.0 -DFILE_VERSION=1.0.0.0 -DDLL=path\dsp_tesmar.dll -DOUTFILE=setup.exe
;          dsp_tesmar.nsi

!ifndef VERSION | FILE_VERSION | DLL | OUTFILE
  !error "define VERSION, FILE_VERSION, DLL and OUTFILE"
!endif
Unicode true
Target x86-unicode

!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WordFunc.nsh"
!include "MUI2.nsh"
!include "player.nsh"

!define OWN_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\dsp_tesmar"
!define UNINSTALLER "dsp_tesmar-uninstall.exe"
!define DLL_NAME "dsp_tesmar.dll"
!define EXIT_NO_PLAYER 2
!define EXIT_DLL_IN_USE 3
!define EXIT_NEWER_INSTALLED 4
; The version of the DLL carried, read from its own version resource.
!getdllversion "${DLL}" CARRIED_
!define CARRIED_VERSION "${CARRIED_1}.${CARRIED_2}.${CARRIED_3}.${CARRIED_4}"

Name "Tesmar DSP ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show
BrandingText "Tesmar DSP ${VERSION}"

VIProductVersion "${FILE_VERSION}"
VIFileVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "The Tesmar developers"
VIAddVersionKey /LANG=1033 "ProductName" "Tesmar DSP"
VIAddVersionKey /LANG=1033 "FileDescription" "Tesmar DSP plug-in installer"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 The Tesmar developers"
VIAddVersionKey /LANG=1033 "OriginalFilename" "dsp_tesmar-setup.exe"

!define MUI_DIRECTORYPAGE_TEXT_TOP "Setup will install Tesmar DSP into the DSP plug-in folder of the player below (its Plugins folder, or the one chosen in the player's preferences). If the player is installed elsewhere, choose its folder: the one that holds ${PLAYER_EXE}."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Player folder"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "Tesmar DSP is installed. Choose it in the player's DSP/effect plug-in settings."
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var plugin_dir

; $0: a command line from the registry, such as "C:\A B\uninstall.exe" /x or
; C:\A\uninstall.exe; leaves the folder of the program it names in $0.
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

; Sets $INSTDIR to the first of these folders that holds the player: the one
; of its uninstall entry (machine-wide, then the user's own), then its default
; folder. When none does, to the first of them, so the directory page starts
; somewhere sensible and a silent run says where it looked.
Function find_player
  StrCpy $INSTDIR ""
  ${ForEach} $3 1 3 + 1
    ${If} $3 == 1
      ReadRegStr $0 HKLM "${PLAYER_UNINSTALL_KEY}" "UninstallString"
    ${ElseIf} $3 == 2
      ReadRegStr $0 HKCU "${PLAYER_UNINSTALL_KEY}" "UninstallString"
    ${Else}
      StrCpy $0 ""
    ${EndIf}
    ${If} $0 != ""
      Call folder_of_command
    ${ElseIf} $3 == 3
      StrCpy $0 "${PLAYER_DEFAULT_DIR}"
    ${EndIf}
    ${If} $0 != ""
      ${IfThen} $INSTDIR == "" ${|} StrCpy $INSTDIR $0 ${|}
      ${If} ${FileExists} "$0\${PLAYER_EXE}"
        StrCpy $INSTDIR $0
        ${ExitFor}
      ${EndIf}
    ${EndIf}
  ${Next}
FunctionEnd

; Sets $plugin_dir for the player in $INSTDIR: the folder its settings name
; for DSP plug-ins when that folder exists (a relative one counts from the
; player's folder), else its Plugins folder.
Function find_plugin_dir
  StrCpy $plugin_dir "$INSTDIR\Plugins"
  ReadINIStr $0 "$INSTDIR\${PLAYER_INI}" "${PLAYER_INI_SECTION}" "${PLAYER_DSP_DIR_KEY}"
  ${IfThen} $0 == "" ${|} Return ${|}
  StrCpy $1 $0 "" -1
  ${IfThen} $1 == "\" ${|} StrCpy $0 $0 -1 ${|}
  StrCpy $1 $0 1 1
  StrCpy $2 $0 2
  ${If} $1 != ":"
  ${AndIf} $2 != "\\"
    StrCpy $0 "$INSTDIR\$0"
  ${EndIf}
  ${If} ${FileExists} "$0\*.*"
    StrCpy $plugin_dir $0
  ${EndIf}
FunctionEnd

; Puts the new DLL in place of $plugin_dir\${DLL_NAME}; $0 is "" when done,
; else the reason it was left as it was. The player keeps its DLL open while
; it runs, and then the DLL cannot be opened for writing. The new copy is
; written beside it first and takes its name in one step, so a failure never
; leaves a half-written DLL for the player to load.
Function replace_dll
  StrCpy $1 "$plugin_dir\${DLL_NAME}"
  StrCpy $3 "$1.new"
  ${If} ${FileExists} $1
    ClearErrors
    FileOpen $2 $1 a
    ${If} ${Errors}
      StrCpy $0 "$1 is in use or read-only, so it cannot be replaced."
      Return
    ${EndIf}
    FileClose $2
  ${EndIf}
  SetOverwrite try
  ClearErrors
  File "/oname=$plugin_dir\${DLL_NAME}.new" "${DLL}"
  ${If} ${Errors}
    Delete $3
    StrCpy $0 "$3 cannot be written."
    Return
  ${EndIf}
  ; 9: MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH
  System::Call 'kernel32::MoveFileExW(w r3, w r1, i 9) i .r2'
  ${If} $2 = 0
    Delete $3
    StrCpy $0 "$1 is in use, so it cannot be replaced."
    Return
  ${EndIf}
  StrCpy $0 ""
FunctionEnd

; $0: the version of the DLL already in $plugin_dir when it is newer than the
; one carried, else "". A DLL without a version resource (our first builds) is
; older than any that has one.
Function newer_installed_version
  StrCpy $0 ""
  ClearErrors
  GetDLLVersion "$plugin_dir\${DLL_NAME}" $1 $2
  ${IfThen} ${Errors} ${|} Return ${|}
  IntOp $3 $1 >>> 16  ; the version words are unsigned
  IntOp $4 $1 & 0xFFFF
  IntOp $5 $2 >>> 16
  IntOp $6 $2 & 0xFFFF
  ${VersionCompare} "$3.$4.$5.$6" "${CARRIED_VERSION}" $7
  ${IfThen} $7 == 1 ${|} StrCpy $0 "$3.$4.$5.$6" ${|}
FunctionEnd

Function .onInit
  SetRegView 32
  ; /D= on the command line has already set the folder.
  ${IfThen} $INSTDIR == "" ${|} Call find_player ${|}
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
    SetErrorLevel ${EXIT_NO_PLAYER}
    Quit
  ${EndIf}
  Call find_plugin_dir
  SetOutPath $plugin_dir
  Call newer_installed_version
  ${If} $0 != ""
    DetailPrint "Version $0 is installed; this is ${CARRIED_VERSION}."
    ${IfNot} ${Cmd} `MessageBox MB_YESNO|MB_ICONQUESTION "A newer version of Tesmar DSP ($0) is installed in $plugin_dir.$\n$\nReplace it with the older version ${CARRIED_VERSION}?" /SD IDNO IDYES`
      SetErrorLevel ${EXIT_NEWER_INSTALLED}
      Abort "Nothing was changed."
    ${EndIf}
  ${EndIf}
  ; Replaces an earlier version in place; plugin.ini is left as it is.
  ${Do}
    Call replace_dll
    ${IfThen} $0 == "" ${|} ${ExitDo} ${|}
    DetailPrint $0
    ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$0$\n$\nClose the player, then retry." /SD IDCANCEL IDRETRY`
      SetErrorLevel ${EXIT_DLL_IN_USE}
      Abort "Nothing was changed."
    ${EndIf}
  ${Loop}
  WriteUninstaller "$plugin_dir\${UNINSTALLER}"
  WriteRegStr HKLM "${OWN_UNINSTALL_KEY}" "DisplayName" "Tesmar DSP ${VERSION} (player plug-in)"
  WriteRegStr HKLM "${OWN_UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${OWN_UNINSTALL_KEY}" "Publisher" "The Tesmar developers"
  WriteRegStr HKLM "${OWN_UNINSTALL_KEY}" "InstallLocation" $plugin_dir
  WriteRegStr HKLM "${OWN_UNINSTALL_KEY}" "UninstallString" '"$plugin_dir\${UNINSTALLER}"'
  WriteRegStr HKLM "${OWN_UNINSTALL_KEY}" "QuietUninstallString" '"$plugin_dir\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${OWN_UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${OWN_UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  SetRegView 32
FunctionEnd

Section "Uninstall"
  ; The uninstaller lives in the plug-in folder. plugin.ini stays: it holds
  ; the user's settings and those of other plug-ins.
  ${Do}
    ClearErrors
    Delete "$INSTDIR\${DLL_NAME}"
    ${IfNot} ${Errors}
    ${AndIfNot} ${FileExists} "$INSTDIR\${DLL_NAME}"
      ${ExitDo}
    ${EndIf}
    ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$INSTDIR\${DLL_NAME} is in use, so it cannot be removed.$\n$\nClose the player, then retry." /SD IDCANCEL IDRETRY`
      SetErrorLevel ${EXIT_DLL_IN_USE}
      Abort "Nothing was removed."
    ${EndIf}
  ${Loop}
  Delete "$INSTDIR\${UNINSTALLER}"
  DeleteRegKey HKLM "${OWN_UNINSTALL_KEY}"
SectionEnd
