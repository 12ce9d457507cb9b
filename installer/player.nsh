; The player this plug-in installs into: where its installer records itself
; and the program that must be in its folder. Change them here only; the
; installer and its tests read them from this file.
!define PLAYER_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\AudioPlayer"
!define PLAYER_EXE "player.exe"
