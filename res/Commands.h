// The command table: every command's menu entry, accelerator, toolbar slot,
// menu image, status prompt and tooltip, written once. The menu bar, the
// accelerators, the toolbar, the status prompts, the tooltips and the toolbar
// customization all read it.
#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <span>

namespace res {

struct Command {
    int id;
    QStringView menuText;     // ampersand marks the mnemonic; "\t" precedes the accelerator label
    QStringView accelerator;  // portable key sequence text, empty for none
    int toolbarSlot;          // 1..16 across the toolbar, separators included; 0 = no button
    int menuImage;            // bitmap id 147..157, 0 = none
    QStringView prompt;       // status-bar prompt, empty for none
    QStringView tooltip;      // toolbar tooltip, empty for none
};

std::span<const Command> Commands();
// nullptr for an id that is not in the table.
const Command* FindCommand(int id);

// One popup of the main menu; a 0 in `items` is a separator.
struct MenuPopup {
    QStringView title;
    std::span<const int> items;
};
std::span<const MenuPopup> MainMenu();

// The tree's context menu, a 0 for a separator: the creating commands, the
// clipboard commands, duplicate, delete, the moves and find.
std::span<const int> TreeContextMenu();
// An entry's text there: the menu text with its key, also where only the
// tree has the key (Ctrl+C, Ctrl+V, Delete) and the menus show none.
QString ContextMenuText(const Command& command);

inline constexpr int kToolbarSlotCount = 16;
// Slot n-1 holds the command of slot n, 0 for a separator.
std::array<int, kToolbarSlotCount> ToolbarSlots();

inline constexpr int kToolbarImageCount = 11;
// The commands with toolbar buttons in image order: command n shows toolbar
// image n. The toolbar customization offers exactly these.
std::array<int, kToolbarImageCount> ToolbarCommands();
// Index into the toolbar strip for a command, -1 when it has no button.
int ToolbarImageIndex(int commandId);

}  // namespace res
