// The tree pane: the main frame's client area, holding the tree control that
// fills it.
#pragma once

#include "model/Template.h"
#include "tree/TemplateTree.h"
#include "tree/TreeHost.h"

#include <QWidget>

class CTreeWnd : public QWidget {
    Q_OBJECT
public:
    explicit CTreeWnd(QWidget* parent = nullptr);

    // Creates the tree control (control id 101) filling the pane, registers it with
    // the host, gives it the eight tree images and calls InitTemplate. `host` may
    // be null. False when the pane was created already.
    bool Create(Template& tmpl, TreeHost* host);
    // Gives an empty template and an empty tree their start-up content: one
    // section "Новый раздел", selected. The information strings are left alone.
    void InitTemplate();
    // The tree control; only after Create.
    CTemplateTree& Tree();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Template* m_tmpl = nullptr;
    CTemplateTree* m_tree = nullptr;  // child widget, owned by this pane
};
