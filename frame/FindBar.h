// The find bar above the tree: a field for the text sought, "next" and
// "previous" buttons, where to look (the item's label, its text) and a line
// that says when nothing was found. It is no dialog: the tree and the panes
// stay usable while it is open.
//
// Enter finds the next item, Shift+Enter the previous one, in tree order from
// the selected item, coming round at the end (or the start); the item found is
// selected and its closed ancestors opened, as a click on it in the opened
// tree would. Escape closes the bar and gives the keyboard back to the tree.
// With neither "в названии" nor "в тексте" ticked there is nowhere to look:
// the buttons are off and the bar says so.
//
// Replace (Ctrl+H) opens it with a second row: the replacement, "Заменить"
// (the selected item's matches, then the next match), "Заменить все" and "С
// учётом регистра". The bar only asks for a replacement (replaceRequested);
// the window makes it, as one step of its history, and words the result.
//
// The window wires it up: creates it (hidden) above the tree, calls Open and
// OpenReplace for its menu entries, and may listen to closed().
#pragma once

#include "model/Template.h"
#include "model/TemplateFind.h"

#include <QWidget>

class CTemplateTree;
class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

class FindBar : public QWidget {
    Q_OBJECT
public:
    // `tree` may be null (nothing is found then) and set later.
    FindBar(const Template& tmpl, CTemplateTree* tree, QWidget* parent = nullptr);

    void SetTree(CTemplateTree* tree) { m_tree = tree; }

    // Shows the bar and puts the keyboard into the field, its text selected, so
    // that typing replaces it and Enter finds it again.
    void Open();
    // Open, with the replace row shown.
    void OpenReplace();
    // A line of its own about the last search or replacement.
    void ShowNote(const QString& note);
    FindFields Fields() const;
    // Hides the bar and focuses the tree.
    void Close();
    // True when an item was found and selected.
    bool FindNext();
    bool FindPrevious();

    // What the person sees, for the window's own use and for tests.
    QLineEdit* NeedleField() const { return m_needle; }
    QCheckBox* InLabelBox() const { return m_inLabel; }
    QCheckBox* InTextBox() const { return m_inText; }
    QToolButton* NextButton() const { return m_next; }
    QToolButton* PreviousButton() const { return m_previous; }
    QToolButton* CloseButton() const { return m_close; }
    QLabel* StatusLabel() const { return m_status; }
    QWidget* ReplaceRow() const { return m_replaceRow; }
    QLineEdit* ReplacementField() const { return m_replacement; }
    QToolButton* ReplaceButton() const { return m_replaceOne; }
    QToolButton* ReplaceAllButton() const { return m_replaceAll; }
    QCheckBox* MatchCaseBox() const { return m_matchCase; }

signals:
    // The bar was closed (Escape, its close button or Close).
    void closed();
    // "Заменить" (all = false) or "Заменить все" was pressed.
    void replaceRequested(bool all);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool Find(FindDirection direction);
    void BuildReplaceRow(QVBoxLayout& rows);
    void UpdateButtons();

    const Template& m_tmpl;
    CTemplateTree* m_tree;
    QLineEdit* m_needle;
    QToolButton* m_next;
    QToolButton* m_previous;
    QCheckBox* m_inLabel;
    QCheckBox* m_inText;
    QLabel* m_status;
    QToolButton* m_close;
    QWidget* m_replaceRow = nullptr;
    QLineEdit* m_replacement = nullptr;
    QToolButton* m_replaceOne = nullptr;
    QToolButton* m_replaceAll = nullptr;
    QCheckBox* m_matchCase = nullptr;
};
