// What the tree control needs of the window that holds it (the main frame).
// A tree without a host hands selection changes on to nobody.
#pragma once

#include "model/Template.h"

class CTemplateTree;

class TreeHost {
public:
    // The tree pane registers its control while it is created (m_pTree).
    virtual void RegisterTree(CTemplateTree* tree) = 0;
    // After every selection change that leaves an item selected, with the model
    // item the selected tree item addresses; the property pane shows it.
    virtual void OnItemSelected(const TemplateItem& item) = 0;
    // The result path of the selected item, for the "Результат:" line.
    virtual void ShowResult(const ByteString& path) = 0;

protected:
    ~TreeHost() = default;
};
