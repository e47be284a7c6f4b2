// The exit statuses of talver-export (export/ExportHelperMain.cpp), through
// which talver-tool learns why no document came.
#pragma once

enum ExportHelperExit : int {
    kHelperWritten = 0,
    kHelperUsage = 2,
    kHelperNotTemplate = 4,  // standard input held no template
    kHelperNotWritten = 5,   // Qt could not lay out or write the document
    kHelperOutOfMemory = 6,
    kHelperStreamFailed = 7,  // standard input or output failed
};
