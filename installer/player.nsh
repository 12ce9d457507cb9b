; The player this plug-in installs into, as its own installer leaves it: the
; folder it proposes, the program in that folder, the uninstall entry it
; writes (a 32-bit program, so in the 32-bit registry view), and the settings
; file where the user may have moved its DSP plug-in folder.
!define PLAYER_DEFAULT_DIR "$PROGRAMFILES32\Winamp"
!define PLAYER_EXE "winamp.exe"
!define PLAYER_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Winamp"
!define PLAYER_INI "winamp.ini"
!define PLAYER_INI_SECTION "Winamp"
!define PLAYER_DSP_DIR_KEY "DSPDir"
