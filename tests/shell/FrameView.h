// What a person sees of the main window, read off the real widgets: the tree's
// rows, the selection, the property pane's form and fields, the status line.
#pragma once

#include "frame/MainFrame.h"
#include "frame/StatusBar.h"
#include "model/Cp1251.h"
#include "props/PropertyBar.h"
#include "res/resource.h"
#include "tree/TemplateTree.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QTest>

// Windows-1251 bytes of UTF-8 source text, and what a widget shows of such bytes.
inline ByteString Cp(const char* utf8) {
    ByteString bytes;
    cp1251::FromUtf8(utf8, bytes);
    return bytes;
}
inline QString Shown(const ByteString& bytes) { return QString::fromStdU16String(cp1251::ToUtf16(bytes)); }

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

// Gives `field` the focus with the cursor at the end of its text, as a person
// clicking into it and pressing Ctrl+End.
inline void FocusEnd(QWidget* field) {
    field->setFocus();
    QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_End);
}

// Types `text` into the focus widget key by key, Cyrillic included.
inline void TypeText(QWidget* widget, const QString& text) {
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, static_cast<Qt::Key>(ch.toUpper().unicode()), QString(ch),
                            Qt::NoModifier);
}

inline QString StatusText(const CMainFrame& frame) { return frame.m_wndStatusBar->MessageText(); }
