/*
 * One constant table holds each command's texts, key, toolbar slot and bitmap, and the menus are
 * lists of ids that point back into it. Lookups scan the table by id, and the toolbar arrays are
 * worked out from it on each call. The slot layout comes first, the image order is that layout
 * without its separators, and an image index is a place in that order. The spans and pointers
 * handed out refer to constant data that lasts as long as the program.
 */
#include "res/Commands.h"

#include "res/resource.h"

#include <algorithm>

namespace res {
namespace {

// A slot number above 0 may occur once and must not exceed kToolbarSlotCount, because
// ToolbarSlots() turns it into an array index without a check. The label after the tab is only
// shown, so it can differ from the key: ID_EDIT_ITEM_TEXT shows Ctrl+Enter and has Ctrl+Return as
// its accelerator.
constexpr Command kCommands[] = {
    {ID_FILE_NEW, u"&Новый\tCtrl+N", u"Ctrl+N", 1, 149, u"Создать новый шаблон", u"Новый шаблон"},
    {ID_FILE_OPEN, u"&Открыть\tCtrl+O", u"Ctrl+O", 2, 147, u"Открыть шаблон", u"Открыть шаблон"},
    {ID_FILE_SAVE, u"&Сохранить\tCtrl+S", u"Ctrl+S", 3, 150, u"Сохранить новый шаблон", u"Сохранить шаблон"},
    {ID_FILE_MRU_FILE1, u"Недавние файлы", u"", 0, 0, u"Открыть файл", u""},
    {ID_APP_EXIT, u"&Выход", u"", 0, 0, u"", u""},
    {ID_NEW_SECTION, u"&Раздел\tF2", u"F2", 5, 151, u"Создать раздел", u"Создать раздел"},
    {ID_NEW_PARAMETER, u"&Параметр", u"", 6, 152, u"Создать параметр", u"Создать параметр"},
    {ID_NEW_CHILD_SECTION, u"Ра&здел-потомок\tF3", u"F3", 8, 153, u"Создать раздел-потомок", u"Создать раздел-потомок"},
    {ID_NEW_CHILD_PARAMETER, u"Пара&метр-потомок\tF4", u"F4", 9, 154, u"Создать параметр-потомок",
     u"Создать параметр-потомок"},
    {ID_COPY_SECTION, u"&Копировать", u"", 11, 155, u"Копировать раздел в буфер", u"Копировать раздел в буфер"},
    {ID_PASTE_SECTION, u"&Вставить", u"", 12, 156, u"Вставить раздел из буфера", u"Вставить раздел из буфера"},
    {ID_DELETE_ITEM, u"&Удалить", u"", 14, 157, u"Удалить раздел или параметр", u"Удалить раздел"},
    {ID_VIEW_TOOLBAR, u"Панель &инструментов", u"", 0, 0, u"", u""},
    {ID_VIEW_STATUS_BAR, u"Панель &состояния", u"", 0, 0, u"", u""},
    {ID_APP_ABOUT, u"&О программе", u"", 16, 148, u"О программе", u"О программе"},
    // The added commands: undo and redo, cut, the moves, find and the tree's
    // expand and collapse; none of them has a toolbar button.
    {ID_EDIT_UNDO, u"&Отменить\tCtrl+Z", u"Ctrl+Z", 0, 0, u"Отменить последнее изменение шаблона", u""},
    {ID_EDIT_REDO, u"&Повторить\tCtrl+Y", u"Ctrl+Y", 0, 0, u"Повторить отменённое изменение", u""},
    {ID_EDIT_CUT_SECTION, u"Вырезать\tCtrl+X", u"Ctrl+X", 0, 0, u"Копировать раздел в буфер и удалить его", u""},
    {ID_EDIT_MOVE_UP, u"Переместить вверх\tCtrl+Up", u"Ctrl+Up", 0, 0, u"Поменять раздел местами с предыдущим", u""},
    {ID_EDIT_MOVE_DOWN, u"Переместить вниз\tCtrl+Down", u"Ctrl+Down", 0, 0, u"Поменять раздел местами со следующим",
     u""},
    {ID_EDIT_FIND, u"Найти...\tCtrl+F", u"Ctrl+F", 0, 0, u"Найти раздел или параметр", u""},
    {ID_EDIT_REPLACE, u"Заменить...\tCtrl+H", u"Ctrl+H", 0, 0, u"Заменить текст в названиях и текстах", u""},
    {ID_EDIT_ITEM_TEXT, u"Редактировать текст...\tCtrl+Enter", u"Ctrl+Return", 0, 0,
     u"Открыть текст выбранного элемента в большом редакторе", u""},
    {ID_VIEW_EXPAND_ALL, u"Развернуть всё", u"", 0, 0, u"Раскрыть все разделы дерева", u""},
    {ID_VIEW_COLLAPSE_ALL, u"Свернуть всё", u"", 0, 0, u"Закрыть все разделы дерева", u""},
    {ID_FILE_EXPORT, u"&Экспорт...", u"", 0, 0, u"Сохранить читаемую копию шаблона: ODT, HTML, PDF или текст", u""},
    {ID_FILE_PRINT, u"&Печать...\tCtrl+P", u"Ctrl+P", 0, 0, u"Напечатать шаблон", u""},
    {ID_FILE_PRINT_PREVIEW, u"Пр&едварительный просмотр", u"", 0, 0, u"Показать шаблон так, как он будет напечатан",
     u""},
    {ID_VIEW_SPELL_CHECK, u"Проверка &орфографии", u"", 0, 0,
     u"Подчёркивать незнакомые слова в имени и тексте и предлагать исправления", u""},
    {ID_EDIT_PASTE_CHILD, u"Вставить как потомок\tCtrl+Shift+V", u"Ctrl+Shift+V", 0, 0,
     u"Вставить раздел из буфера последним потомком выбранного элемента", u""},
    {ID_EDIT_DUPLICATE, u"Дублировать\tCtrl+D", u"Ctrl+D", 0, 0,
     u"Вставить копию элемента с его потомками следом за ним", u""},
    {ID_EDIT_INDENT, u"Сдвинуть вправо\tCtrl+Right", u"Ctrl+Right", 0, 0,
     u"Сделать элемент последним потомком предыдущего соседа", u""},
    {ID_EDIT_OUTDENT, u"Сдвинуть влево\tCtrl+Left", u"Ctrl+Left", 0, 0,
     u"Сделать элемент следующим соседом его родителя", u""},
};

// Export, print and preview are additions, in a group of their own after Save.
constexpr int kFileMenu[] = {ID_FILE_NEW,   ID_FILE_OPEN,          ID_FILE_SAVE, ID_SEPARATOR,      ID_FILE_EXPORT,
                             ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_SEPARATOR, ID_FILE_MRU_FILE1, ID_SEPARATOR,
                             ID_APP_EXIT};
constexpr int kCreateMenu[] = {ID_NEW_SECTION,         ID_NEW_PARAMETER, ID_SEPARATOR,    ID_NEW_CHILD_SECTION,
                               ID_NEW_CHILD_PARAMETER, ID_SEPARATOR,     ID_COPY_SECTION, ID_PASTE_SECTION,
                               ID_SEPARATOR,           ID_DELETE_ITEM};
constexpr int kEditMenu[] = {ID_EDIT_UNDO,        ID_EDIT_REDO,      ID_SEPARATOR,    ID_EDIT_CUT_SECTION,
                             ID_EDIT_PASTE_CHILD, ID_EDIT_DUPLICATE, ID_SEPARATOR,    ID_EDIT_MOVE_UP,
                             ID_EDIT_MOVE_DOWN,   ID_EDIT_INDENT,    ID_EDIT_OUTDENT, ID_SEPARATOR,
                             ID_EDIT_ITEM_TEXT,   ID_EDIT_FIND,      ID_EDIT_REPLACE};
constexpr int kViewMenu[] = {ID_VIEW_TOOLBAR,      ID_VIEW_STATUS_BAR, ID_SEPARATOR,       ID_VIEW_EXPAND_ALL,
                             ID_VIEW_COLLAPSE_ALL, ID_SEPARATOR,       ID_VIEW_SPELL_CHECK};
constexpr int kHelpMenu[] = {ID_APP_ABOUT};

// Draws on both kCreateMenu and kEditMenu; a command listed in two menus has the same id in each
// and takes its texts from one row.
constexpr int kTreeContextMenu[] = {
    ID_NEW_SECTION,      ID_NEW_PARAMETER, ID_NEW_CHILD_SECTION, ID_NEW_CHILD_PARAMETER, ID_SEPARATOR,
    ID_EDIT_CUT_SECTION, ID_COPY_SECTION,  ID_PASTE_SECTION,     ID_EDIT_PASTE_CHILD,    ID_EDIT_DUPLICATE,
    ID_DELETE_ITEM,      ID_SEPARATOR,     ID_EDIT_MOVE_UP,      ID_EDIT_MOVE_DOWN,      ID_EDIT_INDENT,
    ID_EDIT_OUTDENT,     ID_SEPARATOR,     ID_EDIT_FIND,
};

// The keys that the tree alone gives these commands.
struct TreeKey {
    int id;
    // Text for display, put after a tab. Command::accelerator is empty for these commands, so the
    // label cannot come from there.
    QStringView key;
};
// A row here has an effect only while the command's menu text has no tab of its own, since
// ContextMenuText() returns such a text before it looks here.
constexpr TreeKey kTreeKeys[] = {
    {ID_COPY_SECTION, u"Ctrl+C"},
    {ID_PASTE_SECTION, u"Ctrl+V"},
    {ID_DELETE_ITEM, u"Delete"},
};

// The popups keep spans over the arrays above, so those arrays need static storage.
constexpr MenuPopup kMainMenu[] = {
    {u"&Файл", kFileMenu},
    // Alt+Р: П already opens the Help menu.
    {u"П&равка", kEditMenu},
    {u"&Создать", kCreateMenu},
    {u"&Вид", kViewMenu},
    {u"&Помощь", kHelpMenu},
};

}  // namespace

std::span<const Command> Commands() {
    return kCommands;
}

// Compares ids from the first row on. A separator's 0 has no row and gives nullptr, and so does
// 57617, since of the recent-file ids only ID_FILE_MRU_FILE1 (57616) is in the table.
const Command* FindCommand(int id) {
    const auto it =
        std::find_if(std::begin(kCommands), std::end(kCommands), [id](const Command& c) { return c.id == id; });
    return it == std::end(kCommands) ? nullptr : &*it;
}

std::span<const MenuPopup> MainMenu() {
    return kMainMenu;
}

std::span<const int> TreeContextMenu() {
    return kTreeContextMenu;
}

// ID_COPY_SECTION has no tab in its menu text and becomes "&Копировать\tCtrl+C". ID_NEW_SECTION
// already ends in "\tF2" and stays as it is, and ID_NEW_PARAMETER, with a key in neither place,
// comes back bare.
QString ContextMenuText(const Command& command) {
    QString text = command.menuText.toString();
    if (text.contains(QLatin1Char('\t'))) return text;
    for (const TreeKey& key : kTreeKeys)
        if (key.id == command.id) return text + QLatin1Char('\t') + key.key.toString();
    return text;
}

// Slots count from 1 and the array from 0: ID_NEW_SECTION in slot 5 lands at index 4. No row
// claims slots 4, 7, 10, 13 and 15, so they keep their 0.
std::array<int, kToolbarSlotCount> ToolbarSlots() {
    std::array<int, kToolbarSlotCount> layout{};  // unset slots are separators
    for (const Command& c : kCommands)
        if (c.toolbarSlot > 0) layout[static_cast<std::size_t>(c.toolbarSlot - 1)] = c.id;
    return layout;
}

// The 11 buttons among the 16 slots fill the array exactly. A twelfth button needs a larger
// kToolbarImageCount, or the bound in the loop leaves the last one out.
std::array<int, kToolbarImageCount> ToolbarCommands() {
    std::array<int, kToolbarImageCount> commands{};
    std::size_t n = 0;
    for (int id : ToolbarSlots())
        if (id != ID_SEPARATOR && n < commands.size()) commands[n++] = id;
    return commands;
}

// ID_COPY_SECTION in slot 11 has seven buttons before it, in slots 1, 2, 3, 5, 6, 8 and 9, so its
// index is 7. A separator's 0 gives -1, because the array is full and holds no 0.
int ToolbarImageIndex(int commandId) {
    const auto commands = ToolbarCommands();
    const auto it = std::find(commands.begin(), commands.end(), commandId);
    return it == commands.end() ? -1 : static_cast<int>(it - commands.begin());
}

}  // namespace res
