// The property pane and the tree joined as the main frame joins them, for the
// benchmarks of a key press in the item's fields. Header only.
#pragma once

#include "model/Template.h"
#include "props/PropertyBar.h"
#include "props/PropertyHost.h"
#include "res/resource.h"
#include "tree/TemplateTree.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <memory>

// A key press costs what it costs in the editor: the pane reads its fields, the
// tree stores them and relabels the item, and the result line is built and shown.
class EditingFrame : public TreeHost, public PropertyHost {
public:
    explicit EditingFrame(Template t) : tmpl(std::move(t)) {
        bar.Create(IDD_SECTION_FORM, tmpl, this);
        bar.EnableTextNotify();
        bar.resize(900, 160);
        bar.show();
        tree = std::make_unique<CTemplateTree>(tmpl, this);
        tree->resize(400, 600);
        tree->show();
        tree->RebuildTree();
    }
    void Select(TreeItem item) {
        tree->SelectItem(item);
        QApplication::processEvents();
    }
    TreeItem Deepest() const {
        TreeItem item = tree->GetRootItem();
        while (TreeItem child = tree->GetChildItem(item)) item = child;
        return item;
    }
    // One key press in the name field: a letter, or Backspace taking the last one away.
    void KeyInName(bool letter) { KeyIn(IDC_ITEM_NAME, letter, QStringLiteral("a")); }
    // The same in the control with `id`, the letter typed being `typed`.
    void KeyIn(int id, bool letter, const QString& typed) {
        QWidget* field = bar.Control(id);
        const Qt::Key key = letter ? Qt::Key_A : Qt::Key_Backspace;
        const QString text = letter ? typed : QString();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(field, &release);
    }
    qsizetype ResultLength() const { return qobject_cast<QLineEdit*>(bar.Control(IDC_RESULT))->text().size(); }

    void RegisterTree(CTemplateTree*) override {}
    void OnItemSelected(const TemplateItem& item) override { bar.ShowItem(item); }
    void ShowResult(const ByteString& path) override { bar.SetResult(path); }
    void OnPropertiesEdited(const ByteString& name, const ByteString& text, int choiceOne, int newLine,
                            int tab) override {
        tree->ApplyProperties(name, text, static_cast<std::uint8_t>(choiceOne), static_cast<std::uint8_t>(newLine),
                              static_cast<std::uint8_t>(tab));
    }
    void OnInfoEdited(InfoField field, const ByteString& value) override { InfoText(tmpl, field) = value; }
    void ShowStatusNote(const QString&) override {}

    Template tmpl;
    CPropertyBar bar;
    std::unique_ptr<CTemplateTree> tree;
};
