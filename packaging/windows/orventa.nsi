; The Windows installer: the folder of the zip (both programs, the guide,
; the ready controllers, the licence and the README) under Program Files,
; a Start-menu entry for the window program whose working directory is a
; folder of the user's own (Documents\ORVENTA PC-Setup, where dediriv.cfg,
; temp.tmp and saved settings land), and an uninstaller that removes what
; was installed and leaves that folder alone.
;
; packaging/windows/CMakeLists.txt runs it:
;   makensis -DVERSION=0.1 -DVERSION_QUAD=0.1.0.0 -DSTAGE=DIR -DFILES=files.nsh
;            -DICON=orventa.ico -DOUTFILE=orventa-0.1-setup.exe orventa.nsi
; FILES defines the macros InstallFiles and UninstallFiles, one line a file.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!define PRODUCT "ORVENTA PC-Setup"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define MENU_FOLDER "$SMPROGRAMS\${PRODUCT}"
!define USER_FOLDER "$DOCUMENTS\${PRODUCT}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
RequestExecutionLevel admin
Icon "${ICON}"
UninstallIcon "${ICON}"
ShowInstDetails show

VIProductVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "the ORVENTA PC-Setup developers"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright 2026 the ORVENTA PC-Setup developers; GPL-3.0-or-later"

!include "MUI2.nsh"
!include "x64.nsh"
!include "${FILES}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "German"

Function .onInit
  ; The programs are 64-bit ones, and so is the registry view they are
  ; listed in.
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} needs a 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Install"
  SetOutPath "$INSTDIR"
  !insertmacro InstallFiles
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The Start-menu entry starts the window program in the user's folder.
  ; (The installing user's: an installation by another administrator
  ; account gives that account the entry.)
  SetShellVarContext current
  CreateDirectory "${USER_FOLDER}"
  CreateDirectory "${MENU_FOLDER}"
  SetOutPath "${USER_FOLDER}"
  CreateShortCut "${MENU_FOLDER}\${PRODUCT}.lnk" "$INSTDIR\orventa-setup.exe" "" \
      "$INSTDIR\orventa-setup.exe" 0
  CreateShortCut "${MENU_FOLDER}\${PRODUCT} guide.lnk" "$INSTDIR\pc-setup.htm"
  SetOutPath "$INSTDIR"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "the ORVENTA PC-Setup developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\orventa-setup.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ; Only what the installer put there: a file the user left in the program
  ; folder keeps it (and the folder) in place.
  !insertmacro UninstallFiles
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR\controllers"
  RMDir "$INSTDIR"

  SetShellVarContext current
  Delete "${MENU_FOLDER}\${PRODUCT}.lnk"
  Delete "${MENU_FOLDER}\${PRODUCT} guide.lnk"
  RMDir "${MENU_FOLDER}"
  ; The user's folder, with dediriv.cfg and the saved settings, stays.

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
