// What a person sees of the main window, read off the real widgets: the tree's
// rows, the selection, the property pane's form and fields, the status line.
// Header only, for the suites that link the whole editor (talver_app).
#pragma once

#include "frame/MainFrame.h"
#include "frame/StatusBar.h"
#include "props/PropertyBar.h"
#include "res/resource.h"
#include "tests/support/Cp1251Text.h"
#include "tests/support/QtTestSupport.h"
#include "tree/TemplateTree.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QTest>

// The tree in pre-order, two spaces of indent per level.
inline QStringList TreeRows(const CTemplateTree& tree) {
    QStringList rows;
    const auto visit = [&](auto&& self, TreeItem first, int depth) -> void {
        for (TreeItem item = first; item; item = tree.GetNextSiblingItem(item)) {
            rows << QString(depth * 2, QLatin1Char(' ')) + Shown(tree.GetItemText(item));
            self(self, tree.GetChildItem(item), depth + 1);
        }
    };
    visit(visit, tree.GetRootItem(), 0);
    return rows;
}

// A menu's entries as the user reads them: "-" for a separator, "(greyed)" after a disabled one.
inline QStringList MenuEntries(const QMenu& menu) {
    QStringList entries;
    for (const QAction* a : menu.actions()) {
        if (!a->isVisible()) continue;
        if (a->isSeparator())
            entries << QStringLiteral("-");
        else
            entries << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (greyed)"));
    }
    return entries;
}

inline QString SelectedLabel(const CMainFrame& frame) {
    const TreeItem selected = frame.m_pTree->GetSelectedItem();
    return selected ? Shown(frame.m_pTree->GetItemText(selected)) : QString();
}

// The text of a field of the property pane ("" when the form has none).
inline QString FieldText(const CMainFrame& frame, int id) {
    QWidget* control = frame.m_wndPropertyBar->Control(id);
    if (auto* line = qobject_cast<QLineEdit*>(control)) return line->text();
    if (auto* text = qobject_cast<QPlainTextEdit*>(control)) return text->toPlainText();
    return {};
}

inline bool IsChecked(const CMainFrame& frame, int id) {
    auto* button = qobject_cast<QAbstractButton*>(frame.m_wndPropertyBar->Control(id));
    return button && button->isChecked();
}

inline QString StatusText(const CMainFrame& frame) {
    return frame.m_wndStatusBar->MessageText();
}
