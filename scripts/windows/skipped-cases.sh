# shellcheck shell=bash
# shellcheck disable=SC2034  # read by suites.sh, which sources it
# The cases that do not run under Wine, each with its own reason; sourced by
# suites.sh. A case of the Linux build that the Windows build lacks must be
# named in linux_only, or the part fails: a new Linux-only case says why here.

# Cases of the Windows build that suites.sh leaves out.
declare -A left_out_under_wine=(
  [packaging.InstallsTheDesktopIntegration]="the Linux desktop integration (desktop entry, hicolor icons, MIME type); the Windows packages are the zip and the MSI, checked by editor.sh and msi.sh"
)

# Cases built for Linux only (ctest's name without a parameter's "  # GetParam() = ..." note).
declare -A linux_only=(
  # The reader: the Windows build has its own cases for regular files and for what it refuses.
  [FileRead.AFileLargerThanItClaimsIsReadToItsEnd]="reads a /proc file, which claims a size of 0"
  [FileRead.WithoutASignatureAFifoIsStillRefused]="a FIFO (mkfifo) read without the template's signature check"
  [FileRead.HugeTemplateFailsForWantOfMemory]="needs a sparse file of 1 TiB and an address-space limit (setrlimit)"
  # The POSIX save (O_TMPFILE, linkat, modes, owners, ACLs, xattrs).
  [SafeSave.DeviceTargetIsRefusedAndLeftAsItWas_DeviceNodeNeedsRoot]="makes a device node (mknod, as root)"
  [SafeSave.FailedWriteLeavesTheOldFileAndNoTemporary]="fails the write halfway by a file size limit (RLIMIT_FSIZE); on Windows SafeSave.AbandonedContentLeavesTheOldFileAndNoTemporary"
  [SafeSave.KeepsTheAclAndTheExtendedAttributes]="POSIX ACLs and extended attributes; on Windows SafeSave.ReplacesTheTargetAndKeepsItsAttributes"
  [SafeSave.KilledSaveLeavesTheOldFileAndNothingElse]="kills a forked child in the middle of its save (fork, SIGKILL)"
  [SafeSave.MissingDirectoryFailsWithAReason]="the POSIX reason (ENOENT); on Windows SafeSave.SaveFailuresNameTheirReason names it"
  [SafeSave.NewFileGetsTheUsualPermissions]="permission bits and the umask"
  [SafeSave.NewFileGetsWhatTheFolderGivesEveryNewFile]="a folder's default ACL and set-group-ID bit"
  [SafeSave.ReplacesTheTargetAndKeepsItsPermissions]="permission bits; on Windows SafeSave.ReplacesTheTargetAndKeepsItsAttributes"
  [SafeSave.SaveByAnotherUserGrantsNoMoreThanBefore_NeedsRoot]="changes user (setuid to nobody, as root) and checks owner and group"
  [SafeSave.SaveFailuresOnAFullOrReadOnlyFileSystemNameTheirReason_NeedsRoot]="mounts a small file system in a private mount namespace (as root)"
  [SafeSave.SavingLeavesTheUmaskAlone]="the process's umask, which Windows does not have"
  [SafeSave.SymbolicLinksAreFollowedAndStayLinks]="POSIX symbolic links (symlink)"
  [SafeSave.TargetThatIsNotARegularFileIsRefusedAndLeftAsItWas]="a FIFO and a folder as the target (mkfifo)"
  [SafeSave.TargetWritableOnlyByItsOwnerIsRefusedToOthers]="permission bits for owner and others"
  [SafeSave.UnwritableDirectoryLeavesTheOldFileAndNoTemporary]="a folder without write permission whose file may be written"
  # talver-tool: POSIX special files and names.
  [cli.Commands/ToolSpecialFiles.AreRefusedAtOnceAndLeftAsTheyWere/CheckAFifo]="a FIFO (mkfifo); on Windows the NUL device cases"
  [cli.Commands/ToolSpecialFiles.AreRefusedAtOnceAndLeftAsTheyWere/ExportALinkToAFifo]="a symbolic link to a FIFO"
  [cli.Commands/ToolSpecialFiles.AreRefusedAtOnceAndLeftAsTheyWere/ExportToAFifo]="a FIFO as the output; on Windows ExportToNul"
  [cli.Commands/ToolSpecialFiles.AreRefusedAtOnceAndLeftAsTheyWere/ExportToALinkToAFifo]="a symbolic link to a FIFO as the output"
  [cli.Commands/ToolSpecialFiles.AreRefusedAtOnceAndLeftAsTheyWere/ImportAFifo]="a FIFO as the input"
  [cli.Commands/ToolSpecialFiles.AreRefusedAtOnceAndLeftAsTheyWere/ImportALinkToAFifo]="a symbolic link to a FIFO as the input"
  [cli.Commands/ToolSpecialFiles.AreRefusedAtOnceAndLeftAsTheyWere/ImportToAFifo]="a FIFO as the output; on Windows ImportToNul"
  [cli.Commands/ToolSpecialFiles.AreRefusedAtOnceAndLeftAsTheyWere/ImportToALinkToAFifo]="a symbolic link to a FIFO as the output"
  [cli.Names/ToolFileNames.AreQuotedWholeInEveryMessage/BothQuotes]="a file name with a double quote, which Windows file names cannot hold"
  [cli.Names/ToolStandardOutput.IsWrittenThroughTheStreamAndNoFileIsMade/ExportToDevStdoutAppended]="/dev/stdout; on Windows the output \"-\""
  [cli.Names/ToolStandardOutput.IsWrittenThroughTheStreamAndNoFileIsMade/ExportToDevStdoutInAPipe]="/dev/stdout into a pipe"
  [cli.Names/ToolStandardOutput.IsWrittenThroughTheStreamAndNoFileIsMade/ExportToProcFdInAPipe]="/proc/self/fd/1 into a pipe"
  [cli.Names/ToolStandardOutput.IsWrittenThroughTheStreamAndNoFileIsMade/ImportToDevStdoutAppended]="/dev/stdout; on Windows ImportToADashAppended"
  [cli.Paths/ToolSameFile.IsRefusedAndNothingIsWritten/ExportFromALinkOverIt]="a symbolic link to the input"
  [cli.Paths/ToolSameFile.IsRefusedAndNothingIsWritten/ExportOverALinkToIt]="a symbolic link to the input as the output"
  [cli.Paths/ToolSameFile.IsRefusedAndNothingIsWritten/ImportOverALinkToIt]="a symbolic link to the input as the output"
  [cli.ToolExport.RefusesWhatIsNoFileAtOnce]="a FIFO as the readable copy's output (mkfifo)"
  [cli.ToolExport.APdfStillComesWhenTheParentIgnoresChildSignals]="SIGCHLD ignored by the parent, a POSIX signal"
  [cli.Cases/ToolExportHelper.FailsWithoutTouchingTheOldFile/Missing]="no helper beside a copy of the tool; tool.sh runs the real helper under Wine"
  [cli.Cases/ToolExportHelper.FailsWithoutTouchingTheOldFile/Killed]="a shell script as the helper that kills itself (SIGKILL); tool.sh runs the real helper under Wine"
  [cli.Cases/ToolExportHelper.FailsWithoutTouchingTheOldFile/KilledHalfWay]="a shell script as the helper that writes a part and kills itself (SIGSEGV); tool.sh runs the real helper under Wine"
  [cli.Cases/ToolExportHelper.FailsWithoutTouchingTheOldFile/CouldNotLayOut]="a shell script as the helper, ending with the status of a failed layout; tool.sh runs the real helper under Wine"
  [cli.Cases/ToolExportHelper.FailsWithoutTouchingTheOldFile/OutOfMemory]="a shell script as the helper, ending with the status of a lack of memory; tool.sh runs the real helper under Wine"
  [cli.Cases/ToolExportHelper.FailsWithoutTouchingTheOldFile/OtherStatus]="a shell script as the helper, ending with an unknown status; tool.sh runs the real helper under Wine"
  [cli.Cases/ToolExportHelper.FailsWithoutTouchingTheOldFile/NotExecutable]="a helper without its execute permission bit; tool.sh runs the real helper under Wine"
  [cli.ToolMemory.RunningOutIsAMessageAndExitOneNotAnAbort_NotUnderAddressSanitizer]="a sparse file and a child limited in address space (setrlimit)"
  [cli.ToolSpecialFiles.DeviceNodesAreRefusedAsOutputAndStayDevices_RunsOnlyAsRoot]="makes device nodes (mknod, as root)"
  # File names as bytes, and failures injected into system calls.
  [files.NativePaths.KeepEveryByteThroughAStringAndShowWhatIsNotUtf8AsReplacement]="file names that are not UTF-8, which POSIX names may be and Windows names (UTF-16) never are"
  [files.ByteNames.OpenFromTheCommandLineShowReadablyAndSaveUnderTheSameBytes]="opens and saves a file whose name is not UTF-8"
  [files.ByteNames.ADropAndTheRecentFilesOpenThemAcrossARestart]="drops and reopens a file whose name is not UTF-8"
  [faults.Paths/FaultLoop.EveryInjectedFailureLeavesTheOldFileOrReportsWhatWasSaved/EditorSave]="fails the editor's save call by call through an LD_PRELOAD library"
  [faults.Paths/FaultLoop.EveryInjectedFailureLeavesTheOldFileOrReportsWhatWasSaved/ExportJson]="fails export-json call by call through an LD_PRELOAD library"
  [faults.Paths/FaultLoop.EveryInjectedFailureLeavesTheOldFileOrReportsWhatWasSaved/ImportJson]="fails import-json call by call through an LD_PRELOAD library"
  [faults.Paths/FaultLoop.WhatWasNotCarriedOverIsSaid/EditorSave]="an ACL or attribute the editor's save cannot carry over, made to fail through an LD_PRELOAD library"
  [faults.Paths/FaultLoop.WhatWasNotCarriedOverIsSaid/ExportJson]="an ACL or attribute export-json cannot carry over, made to fail through an LD_PRELOAD library"
  [faults.Paths/FaultLoop.WhatWasNotCarriedOverIsSaid/ImportJson]="an ACL or attribute import-json cannot carry over, made to fail through an LD_PRELOAD library"
  [faults.Paths/FaultLoop.EveryInjectedFailureLeavesTheOldFileOrReportsWhatWasSaved/ExportText]="fails the tool's export to text call by call through an LD_PRELOAD library"
  [faults.Paths/FaultLoop.EveryInjectedFailureLeavesTheOldFileOrReportsWhatWasSaved/ExportPdf]="fails the tool's export to PDF through talver-export call by call through an LD_PRELOAD library"
  [faults.Paths/FaultLoop.EveryInjectedFailureLeavesTheOldFileOrReportsWhatWasSaved/EditorExport]="fails the editor's export call by call through an LD_PRELOAD library"
  [faults.Paths/FaultLoop.WhatWasNotCarriedOverIsSaid/ExportText]="an ACL or attribute the tool's export to text cannot carry over, made to fail through an LD_PRELOAD library"
  [faults.Paths/FaultLoop.WhatWasNotCarriedOverIsSaid/ExportPdf]="an ACL or attribute the tool's export to PDF cannot carry over, made to fail through an LD_PRELOAD library"
  [faults.Paths/FaultLoop.WhatWasNotCarriedOverIsSaid/EditorExport]="an ACL or attribute the editor's export cannot carry over, made to fail through an LD_PRELOAD library"
  # The file changed on disk: a POSIX shell is the other program that rewrites,
  # replaces and deletes the file (the identity itself is checked on Windows by FileIdentity*).
  [files.ByAnotherProgram/ChangedOnDisk.ANoteSaysSoWhenTheWindowIsActiveAgainUntilTheNextCommand/deleted]="a POSIX shell deletes the open file"
  [files.ByAnotherProgram/ChangedOnDisk.ANoteSaysSoWhenTheWindowIsActiveAgainUntilTheNextCommand/replaced]="a POSIX shell renames a new file over the open one"
  [files.ByAnotherProgram/ChangedOnDisk.ANoteSaysSoWhenTheWindowIsActiveAgainUntilTheNextCommand/rewritten]="a POSIX shell rewrites the open file"
  [files.ByAnotherProgram/ChangedOnDisk.ANoteSaysSoWhenTheWindowIsActiveAgainUntilTheNextCommand/rewrittenToTheSameSize]="a POSIX shell rewrites the open file at its size, with a later mtime (touch -d)"
  [files.ByAnotherProgram/ChangedOnDisk.SaveAsksFirstAndNoLeavesTheFileAndTheTemplate/deleted]="a POSIX shell deletes the open file"
  [files.ByAnotherProgram/ChangedOnDisk.SaveAsksFirstAndNoLeavesTheFileAndTheTemplate/replaced]="a POSIX shell renames a new file over the open one"
  [files.ByAnotherProgram/ChangedOnDisk.SaveAsksFirstAndNoLeavesTheFileAndTheTemplate/rewritten]="a POSIX shell rewrites the open file"
  [files.ByAnotherProgram/ChangedOnDisk.SaveAsksFirstAndNoLeavesTheFileAndTheTemplate/rewrittenToTheSameSize]="a POSIX shell rewrites the open file at its size, with a later mtime (touch -d)"
  [files.FileCommands.SavingOverAnUnchangedFileOrUnderAnotherNameAsksNothing]="in the same POSIX-only suite file as the cases above"
  [files.RealDialogs.SizesAndDatesAreRussianUnderLangC]="runs the dialog case again under LANG=C LC_ALL=C, the POSIX locale variables; Windows programs take the user's locale from the system"
  # Recovery copies through the real program: SIGKILL, three editors and a session end under Xvfb.
  [e2e.Recovery.AKilledEditorsChangesAreOfferedAndYesGivesTheWindowThatWasOnTheScreen]="kills the Linux editor with SIGKILL under Xvfb; shell.RecoveryCopies covers the offer and the copies on every platform"
  [e2e.Recovery.ANormalExitWithTheChangesGivenUpLeavesNoCopy]="drives the Linux editor's menu with xdotool under Xvfb"
  [e2e.Recovery.ASessionEndKeepsTheNewestChangesThroughTheExitThatFollows]="ends an X11 desktop session through a session manager of its own (libSM)"
  [e2e.Recovery.AThirdEditorOffersOnlyTheCopyOfTheKilledOneNotOfTheOneStillRunning]="three Linux editors under Xvfb, one killed with SIGKILL"
  # Drag and drop with real pointer events (xdotool) on an X server.
  [shell.TreeDrag.AnItemDraggedOntoAnotherBecomesItsLastChildAndUndoGivesTheBytesBack]="drags with xdotool's pointer under Xvfb"
  [shell.TreeDrag.BetweenTwoEditorsTheDropCopiesTheSubtree]="drags between two Linux editors under Xvfb (X drag and drop)"
  [shell.TreeDrag.IntoItsOwnSubtreeOrAfterEscapeNothingChanges]="drags with xdotool's pointer under Xvfb"
  [shell.TreeDrag.WithCtrlTheItemIsCopied]="drags with xdotool's pointer and Ctrl under Xvfb"
  # The editor on an X server (its suites need xvfb-run; editor.sh and clipboard.sh drive talver.exe instead).
  [clipboard.CrossProcess.ACopyIsReadableTextAndHtmlForAnotherProgram]="reads the X clipboard's text and HTML targets from a second process; windows.ClipboardExchange reads the copy from a Win32 program"
  [clipboard.CrossProcess.ASubtreeCopiedInOneEditorIsPastedAndSavedInAnother]="two Linux editors on an X clipboard; windows.ClipboardExchange and clipboard.sh exchange blocks with a Win32 program"
  [e2e.CommandLine.QtsOptionsAreIgnoredSwitchesAndTheFileAfterThemOpens]="starts the Linux editor under Xvfb; editor.sh starts talver.exe with switches and paths"
  [e2e.CommandLine.HelpIsPrintedWithoutAWindow]="reads what the Linux editor prints for --help on its standard output"
  [e2e.CommandLine.VersionIsPrintedWithoutAWindow]="reads what the Linux editor prints for --version; windows.ProgramFile reads the version resource of talver.exe"
  [e2e.FloatingToolbar.DraggedOffItFloatsWrapsWhenNarrowedAndDocksByItsGrip]="drags with xdotool under Xvfb; shell.FloatingBar does the same through Qt's events"
  [e2e.KeyInput.AFileNamedOnTheCommandLineIsEditedByKeysAndSavedThroughTheDialog]="xdotool keys into the Linux editor; editor.sh types F2 F3 F4 and saves through the dialog in talver.exe"
  [e2e.KeyInput.EditingKeysAndArrowsBuildTheTreeThatIsSaved]="xdotool keys into the Linux editor under Xvfb"
  [e2e.KeyboardLayouts.CtrlNOSAndTheMnemonicsWorkOnEveryLayout]="switches X keyboard layouts (setxkbmap); shell.LayoutKeys checks the keys by layout on every platform"
  [export.ExportWritersTest.WrittenThroughTheSafeReplacement]="a FIFO and a read-only folder as the export's target (mkfifo, permission bits)"
  # The Debian package.
  [packaging.DebianPackagePassesLintianAndStarts]="builds the .deb with dpkg-deb and checks it with lintian; the Windows packages are the zip and the MSI, checked by editor.sh and msi.sh"
  [shell.CommandLine.QtIsGivenTheProgramNameAloneAndTheProgramEveryArgument]="the UTF-8 argv of main(); on Windows the program takes the wide command line"
  [shell.ShellTest.AFifoOnTheCommandLineIsRefusedWithoutWaiting]="a FIFO made with mkfifo(); Windows has no named FIFOs in its file system (FileRead.OnlyRegularTemplateFilesAreReadAndNothingWaits covers what Windows names)"
  [shell.ShellTest.CapAndNumPanesFollowRealKeyPresses]="X11 lock keys (XkbGetIndicatorState); windows.ShellTest.LockKeyPanesFollowTheKeysAsWindowsKeepsThem reads GetKeyState"
)

# The reason a Linux-only case does not run under Wine; status 1 when none is written.
linux_only_reason() { # ctest name
  local name=${1%%  # *}
  [ -n "${linux_only[$name]+set}" ] || return 1
  printf '%s' "${linux_only[$name]}"
}
