// Who gets a key press in the main window: the one place that says so.
//
// A press travels through these steps, in this order:
//  1. The window system hands it to the window that has the keyboard (the
//     QWindow). The router's LayoutIndependentKeys gives a Ctrl press with a
//     letter of another script (Ctrl+Я on a Russian-only layout) again as the
//     Latin key of the same physical key (Ctrl+Z), to the widget that has the
//     keyboard; that press then takes steps 2 and 3 like any other.
//  2. Qt offers the press to the widget with the keyboard as a ShortcutOverride
//     before it looks for an accelerator. Here the router applies its table of
//     key rules (KeyRouter.cpp):
//       - a key a text field owns (Ctrl+Z/Y/X/C/V/A, Ctrl+arrows, Home, End,
//         Delete) goes to the text field that has the keyboard: the item's name
//         and text, the information fields, the find field. No accelerator of
//         the window sees it, so no template command runs from a field;
//       - Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z are the template's undo and redo, from
//         the property pane's fields too: their own undo is off, and their
//         typing is a step of the template's history. The find field keeps its
//         own undo. Ctrl+Enter (the large text editor) likewise: from the tree
//         and the item's fields, while Enter in the find field finds;
//       - a window key runs the window's command wherever the keyboard is in
//         the window, even where a field would take the key for itself.
//     A key the table does not name goes on to Qt's shortcut matching: the
//     window's accelerators (F2, Ctrl+N, Ctrl+F...) work from every widget.
//  3. A press that no accelerator took reaches the widget. While the tree has
//     it, the router runs the tree's own template commands (Delete, Ctrl+C,
//     Ctrl+V), which have no accelerator because a field owns the same keys.
// A dialog is a window of its own: the window's accelerators never reach it,
// and the router leaves its keys to it (step 1 still gives its Ctrl keys by the
// physical key).
//
// A new key is declared in the table: "window" (its command from anywhere in
// the window), "field first" (the field's own; from the tree or the window its
// accelerator or tree command) or "template from the pane's fields too".
//
// Other application-wide filters watch keys but never take one: the status bar
// (its lock-key indicators) and SessionAnswer (any key withdraws the answer).
#pragma once

#include "frame/LayoutIndependentKeys.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QWidget;

class KeyRouter : public QObject {
public:
    using RunCommand = std::function<void(int id)>;

    // Routes the keys of `window`; `tree` is the tree control (may be null),
    // `propertyPane` holds the fields whose Ctrl+Z and Ctrl+Y are the
    // template's; `run` runs a command as its menu entry does.
    KeyRouter(QWidget& window, QWidget* tree, QWidget* propertyPane, RunCommand run,
              LayoutIndependentKeys::LatinKeySource latinKey);
    ~KeyRouter() override;

    // A widget that edits text for itself: a line or multi-line edit, a spin box.
    static bool IsTextField(const QWidget& widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Step 2; true when the router decided the override.
    bool RouteOverride(QWidget& focus, QKeyEvent& key) const;
    // Step 3; the tree command of the key, 0 when it has none.
    static int TreeCommand(const QKeyEvent& key);

    QWidget& m_window;
    QPointer<QWidget> m_tree;
    QPointer<QWidget> m_propertyPane;
    RunCommand m_run;
    LayoutIndependentKeys m_latinKeys;
};
