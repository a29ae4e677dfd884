; The Windows installer, built on Linux by makensis from the Windows build (cmake/windows.cmake
; passes the defines). A per-user install: no elevation, the program in
; %LOCALAPPDATA%\Programs\Brisvane, a Start-menu shortcut and an uninstall entry under HKCU. The
; user's data (%LOCALAPPDATA%\com.brisvane.app) is never touched, so an upgrade in place and an
; uninstall both keep it.
;
; Switches besides NSIS's own /S (silent) and /D=<folder>:
;   /P        passive: only the progress page, no questions, closes when done
;   /R        start the program when done; when the installation fails, start whatever version
;             is installed, so an update that fails never leaves the player without the program
;   /W=<pid>  first wait (60 s at most) for that process to end: the updater's program, whose
;             running file would otherwise block its own replacement
;
; Defines: VERSION, PROGRAM_DIR (brisvane.exe, libwebview.dll and its licence), ICON, OUTFILE.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include FileFunc.nsh
!include LogicLib.nsh
!include MUI2.nsh

; The key the program's own clean-up of old uninstall entries always keeps (autostart_windows.cpp).
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\BrisvanePerUser"
!define PUBLISHER "Brisvane Team"

Name "Brisvane"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Brisvane"
; An upgrade goes where the installed version is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Brisvane ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\brisvane.exe"
!define MUI_PAGE_CUSTOMFUNCTION_PRE skip_when_passive
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_PRE skip_when_passive
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var passive
Var relaunch

Function .onInit
  SetShellVarContext current
  ${GetParameters} $R0
  StrCpy $passive 0
  StrCpy $relaunch 0
  ClearErrors
  ${GetOptions} $R0 "/P" $R1
  ${IfNot} ${Errors}
    StrCpy $passive 1
    SetAutoClose true
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/R" $R1
  ${IfNot} ${Errors}
    StrCpy $relaunch 1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/W=" $R1
  ${IfNot} ${Errors}
  ${AndIf} $R1 > 0
    ; SYNCHRONIZE access is all waiting needs; a process already gone gives no handle.
    System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i R1) p .R2'
    ${If} $R2 P<> 0
      System::Call 'kernel32::WaitForSingleObject(p R2, i 60000) i .R3'
      System::Call 'kernel32::CloseHandle(p R2)'
    ${EndIf}
  ${EndIf}
FunctionEnd

Function skip_when_passive
  ${If} $passive == 1
  ${OrIf} $relaunch == 1
    Abort
  ${EndIf}
FunctionEnd

Section "Brisvane"
  SetOutPath "$INSTDIR"
  File "${PROGRAM_DIR}\brisvane.exe"
  File "${PROGRAM_DIR}\libwebview.dll"
  File "${PROGRAM_DIR}\libwebview-LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Brisvane.lnk" "$INSTDIR\brisvane.exe" "" "$INSTDIR\brisvane.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Brisvane"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\brisvane.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function .onInstSuccess
  ${If} $relaunch == 1
    Exec '"$INSTDIR\brisvane.exe"'
  ${EndIf}
FunctionEnd

Function .onInstFailed
  ${If} $relaunch == 1
  ${AndIf} ${FileExists} "$INSTDIR\brisvane.exe"
    Exec '"$INSTDIR\brisvane.exe"'
  ${EndIf}
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

; Only what the installer put there; the data folder and anything else in the folder stay.
Section "Uninstall"
  Delete "$INSTDIR\brisvane.exe"
  Delete "$INSTDIR\libwebview.dll"
  Delete "$INSTDIR\libwebview-LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Brisvane.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The program's start-with-Windows value would name a file that is gone.
  DeleteRegValue HKCU "Software\Microsoft\Windows\CurrentVersion\Run" "Brisvane"
SectionEnd
