#include "frame/KeyRouter.h"

#include "res/resource.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <iterator>

namespace {

enum class KeyUse : std::uint8_t {
    // The field's own meaning while a text field has the keyboard; from the tree
    // or the window, its accelerator or tree command.
    FieldFirst,
    // The template's command also from the property pane's fields, which have
    // no meaning of their own for the key (their own undo is off); other text
    // fields (the find field, whose Enter finds) keep their own.
    TemplateFromPaneFields,
    // The window's command wherever the keyboard is in the window.
    Window,
};

struct KeyRule {
    QKeyCombination key;
    KeyUse use;
    int treeCommand;  // what the key runs while the tree has it; 0: an accelerator or nothing
};

constexpr QKeyCombination Ctrl(Qt::Key key) {
    return QKeyCombination(Qt::ControlModifier, key);
}

constexpr KeyRule kKeyRules[] = {
    {Ctrl(Qt::Key_Z), KeyUse::TemplateFromPaneFields, 0},
    {Ctrl(Qt::Key_Y), KeyUse::TemplateFromPaneFields, 0},
    {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z), KeyUse::TemplateFromPaneFields, 0},
    // Правка > Редактировать текст..., from the tree and the item's fields.
    {Ctrl(Qt::Key_Return), KeyUse::TemplateFromPaneFields, 0},
    {Ctrl(Qt::Key_Enter), KeyUse::TemplateFromPaneFields, 0},
    // Правка > Заменить..., also from a field that might take Ctrl+H for itself.
    {Ctrl(Qt::Key_H), KeyUse::Window, 0},
    {Ctrl(Qt::Key_X), KeyUse::FieldFirst, 0},  // Правка > Вырезать's accelerator
    {Ctrl(Qt::Key_C), KeyUse::FieldFirst, ID_COPY_SECTION},
    {Ctrl(Qt::Key_V), KeyUse::FieldFirst, ID_PASTE_SECTION},
    {Ctrl(Qt::Key_A), KeyUse::FieldFirst, 0},
    {QKeyCombination(Qt::Key_Delete), KeyUse::FieldFirst, ID_DELETE_ITEM},
    {Ctrl(Qt::Key_Up), KeyUse::FieldFirst, 0},  // the moves' accelerators
    {Ctrl(Qt::Key_Down), KeyUse::FieldFirst, 0},
    {Ctrl(Qt::Key_Left), KeyUse::FieldFirst, 0},
    {Ctrl(Qt::Key_Right), KeyUse::FieldFirst, 0},
    {QKeyCombination(Qt::Key_Home), KeyUse::FieldFirst, 0},
    {QKeyCombination(Qt::Key_End), KeyUse::FieldFirst, 0},
    // Правка's reorganising commands: a field keeps them, and they move no item from there.
    {QKeyCombination(Qt::AltModifier | Qt::ShiftModifier, Qt::Key_Right), KeyUse::FieldFirst, 0},
    {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_V), KeyUse::FieldFirst, 0},
    {Ctrl(Qt::Key_D), KeyUse::FieldFirst, 0},
};

const KeyRule* RuleOf(const QKeyEvent& event) {
    // The keypad's Delete, Home and arrows are the same keys.
    const QKeyCombination key(event.modifiers() & ~Qt::KeypadModifier, static_cast<Qt::Key>(event.key()));
    const auto rule =
        std::find_if(std::begin(kKeyRules), std::end(kKeyRules), [key](const KeyRule& r) { return r.key == key; });
    return rule == std::end(kKeyRules) ? nullptr : &*rule;
}

// The press goes to the widget: Qt runs no accelerator for it.
bool GiveToWidget(QKeyEvent& key) {
    key.accept();
    return true;
}

// The widget never sees the override, so it cannot claim the press: Qt's
// shortcut matching (the window's accelerators) has it.
bool GiveToWindow() {
    return true;
}

}  // namespace

KeyRouter::KeyRouter(QWidget& window, QWidget* tree, QWidget* propertyPane, RunCommand run,
                     LayoutIndependentKeys::LatinKeySource latinKey)
    : QObject(&window),
      m_window(window),
      m_tree(tree),
      m_propertyPane(propertyPane),
      m_run(std::move(run)),
      m_latinKeys(&window, std::move(latinKey)) {
    qApp->installEventFilter(this);
}

KeyRouter::~KeyRouter() {
    qApp->removeEventFilter(this);
}

bool KeyRouter::IsTextField(const QWidget& widget) {
    return qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QPlainTextEdit*>(&widget) ||
           qobject_cast<const QTextEdit*>(&widget) || qobject_cast<const QAbstractSpinBox*>(&widget);
}

bool KeyRouter::RouteOverride(QWidget& focus, QKeyEvent& key) const {
    const KeyRule* rule = RuleOf(key);
    if (!rule) return false;
    const bool field = IsTextField(focus);
    switch (rule->use) {
    case KeyUse::FieldFirst: return field ? GiveToWidget(key) : false;
    case KeyUse::TemplateFromPaneFields: {
        const bool ownUndo = field && !(m_propertyPane && m_propertyPane->isAncestorOf(&focus));
        return ownUndo ? GiveToWidget(key) : GiveToWindow();
    }
    case KeyUse::Window: return GiveToWindow();
    }
    return false;
}

int KeyRouter::TreeCommand(const QKeyEvent& key) {
    const KeyRule* rule = RuleOf(key);
    return rule ? rule->treeCommand : 0;
}

bool KeyRouter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Qt offers the override to the widget with the keyboard first, then to
        // its parents while none accepts it: the first offer decides.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != &m_window) return false;
        return RouteOverride(*widget, static_cast<QKeyEvent&>(*event));
    }
    if (event->type() == QEvent::KeyPress && watched == m_tree.data() && m_run) {
        const int command = TreeCommand(static_cast<const QKeyEvent&>(*event));
        if (command == 0) return false;
        m_run(command);
        return true;
    }
    return false;
}
