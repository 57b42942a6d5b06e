; Tridano's Windows installer, built by scripts/release (makensis):
;   makensis -DVERSION=X.Y.Z -DSOURCE_DIR=<installation folder> -DOUT_FILE=<setup.exe> tridano.nsi
; It installs for the current user only, without administrator rights, into
; the user's local programs folder, so that the program's own update can write
; into its installation folder. /S installs and uninstalls silently.

!ifndef VERSION
  !error "VERSION is not defined"
!endif
!ifndef SOURCE_DIR
  !error "SOURCE_DIR is not defined"
!endif
!ifndef OUT_FILE
  !define OUT_FILE "Tridano-Setup-${VERSION}.exe"
!endif

; A 64-bit installer for the 64-bit program.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define PRODUCT "Tridano"
!define PROG_ID "Tridano.Project"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tridano"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUT_FILE}"
InstallDir "$LOCALAPPDATA\Programs\Tridano"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "LegalCopyright" ""

!include "MUI2.nsh"
!define MUI_ICON "${SOURCE_DIR}\_internal\logo.ico"
!define MUI_UNICON "${SOURCE_DIR}\_internal\logo.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\tridano.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Tridano" main
  SectionIn RO
  SetOutPath "$INSTDIR"
  ; An earlier version's support folder goes whole, as the update does it.
  RMDir /r "$INSTDIR\_internal"
  ; So do the files of an update that did not finish: they belong to another
  ; version, which the next start would otherwise complete over this one.
  RMDir /r "$INSTDIR\temp_update"
  Delete "$INSTDIR\update.zip"
  Delete "$INSTDIR\update.bat"
  File "${SOURCE_DIR}\tridano.exe"
  File "${SOURCE_DIR}\tridano-cli.exe"
  File /r "${SOURCE_DIR}\_internal"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\Tridano.lnk" "$INSTDIR\tridano.exe" "" "$INSTDIR\tridano.exe" 0

  ; A double click on a .tdn file opens it in Tridano.
  WriteRegStr HKCU "Software\Classes\.tdn" "" "${PROG_ID}"
  WriteRegStr HKCU "Software\Classes\${PROG_ID}" "" "Tridano project"
  WriteRegStr HKCU "Software\Classes\${PROG_ID}\DefaultIcon" "" '"$INSTDIR\tridano.exe",0'
  WriteRegStr HKCU "Software\Classes\${PROG_ID}\shell\open\command" "" '"$INSTDIR\tridano.exe" "%1"'

  ; The entry in the user's list of installed programs.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\tridano.exe",0'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1

  ; Explorer picks up the new association.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
  ; The program and what its update may have left; never anything else, so
  ; project files and reports saved in this folder stay.
  Delete "$INSTDIR\tridano.exe"
  Delete "$INSTDIR\tridano-cli.exe"
  RMDir /r "$INSTDIR\_internal"
  Delete "$INSTDIR\update.zip"
  Delete "$INSTDIR\update.bat"
  RMDir /r "$INSTDIR\temp_update"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\Tridano.lnk"

  ; The association only while it is still ours.
  ReadRegStr $0 HKCU "Software\Classes\.tdn" ""
  StrCmp $0 "${PROG_ID}" 0 +2
    DeleteRegKey HKCU "Software\Classes\.tdn"
  DeleteRegKey HKCU "Software\Classes\${PROG_ID}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
