// Command, control and resource identifiers. Every menu entry, accelerator,
// toolbar button and control speaks of them by these numbers.
#pragma once

// Resources
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_SECTION_FORM = 130;
inline constexpr int IDD_PARAMETER_FORM = 131;
inline constexpr int IDB_TREE_FIRST = 139;  // 139..146: tree images
inline constexpr int IDB_MENU_FIRST = 147;  // 147..157: menu images
inline constexpr int IDC_HAND_CURSOR = 23460;

// Commands
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_PRINT = 57607;
inline constexpr int ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr int ID_FILE_MRU_FILE1 = 57616;
inline constexpr int ID_FILE_MRU_FILE16 = 57631;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_NEW_SECTION = 32773;
inline constexpr int ID_NEW_PARAMETER = 32774;
inline constexpr int ID_DELETE_ITEM = 32775;
inline constexpr int ID_NEW_CHILD_SECTION = 32779;
inline constexpr int ID_NEW_CHILD_PARAMETER = 32780;
inline constexpr int ID_COPY_SECTION = 32781;
inline constexpr int ID_PASTE_SECTION = 32782;
// The added commands: the Edit menu and the View menu's tree entries.
inline constexpr int ID_EDIT_UNDO = 32800;
inline constexpr int ID_EDIT_REDO = 32801;
inline constexpr int ID_EDIT_CUT_SECTION = 32802;
inline constexpr int ID_EDIT_MOVE_UP = 32803;
inline constexpr int ID_EDIT_MOVE_DOWN = 32804;
inline constexpr int ID_EDIT_FIND = 32805;
inline constexpr int ID_VIEW_EXPAND_ALL = 32806;
inline constexpr int ID_VIEW_COLLAPSE_ALL = 32807;
// The readable copy out: export (print and its preview use the framework's identifiers above).
inline constexpr int ID_FILE_EXPORT = 32808;
// The View menu's spell check switch.
inline constexpr int ID_VIEW_SPELL_CHECK = 32820;
// The large editor for the selected item.
inline constexpr int ID_EDIT_ITEM_TEXT = 32809;
// Find and replace.
inline constexpr int ID_EDIT_REPLACE = 32810;
inline constexpr int ID_EDIT_INDENT = 32840;
inline constexpr int ID_EDIT_OUTDENT = 32841;
inline constexpr int ID_EDIT_PASTE_CHILD = 32842;
inline constexpr int ID_EDIT_DUPLICATE = 32843;
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;
// Zero is the number of none of the commands above, so a separator can be told from them in a list
// of ids.
inline constexpr int ID_SEPARATOR = 0;

// Status bar panes
inline constexpr int ID_INDICATOR_EXT = 59136;
inline constexpr int ID_INDICATOR_CAPS = 59137;
inline constexpr int ID_INDICATOR_NUM = 59138;
inline constexpr int ID_INDICATOR_SCRL = 59139;
inline constexpr int ID_INDICATOR_OVR = 59140;
inline constexpr int ID_INDICATOR_REC = 59141;

// Strings
inline constexpr int AFX_IDS_APP_TITLE = 57344;
// res/Strings.h names 57344 for AppTitle and 57345 for IdleMessage, so a change to either number
// here has to be matched there.
inline constexpr int AFX_IDS_IDLEMESSAGE = 57345;

// Controls
inline constexpr int IDC_TREE = 101;
inline constexpr int IDC_EMAIL_LINK = 1023;
inline constexpr int IDC_CHOICE_ONE = 1000;
inline constexpr int IDC_CHOICE_ALL = 1001;
inline constexpr int IDC_RESULT = 1005;
inline constexpr int IDC_ITEM_NAME = 1011;
inline constexpr int IDC_ITEM_TEXT = 1012;
inline constexpr int IDC_NEW_LINE = 1013;
inline constexpr int IDC_TAB = 1014;
inline constexpr int IDC_AUTHOR = 1015;
inline constexpr int IDC_ORGANIZATION = 1016;
inline constexpr int IDC_DATE = 1017;
