/*
 * A plain widget whose tree child comes with Create, not with the constructor: until then m_tree
 * is null, Tree and InitTemplate assert, and resizing has nothing to fit. Create stores the
 * template pointer early because it ends by calling InitTemplate, which writes through it.
 */
#include "tree/TreeWnd.h"

#include "res/Images.h"
#include "res/resource.h"

#include <QResizeEvent>

#include <cassert>

CTreeWnd::CTreeWnd(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CTreeWnd"));
    // The system window colour behind the tree, as the pane's window class asks.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

bool CTreeWnd::Create(Template& tmpl, TreeHost* host) {
    if (m_tree != nullptr) return false;
    m_tmpl = &tmpl;
    m_tree = new CTemplateTree(tmpl, host, this);
    m_tree->setObjectName(QStringLiteral("tree"));
    m_tree->setProperty("controlId", IDC_TREE);
    m_tree->setGeometry(rect());
    // Qt does not by itself show a child added to a parent that is already visible.
    m_tree->show();
    if (host != nullptr) host->RegisterTree(m_tree);

    std::vector<QPixmap> images;
    images.reserve(8);
    for (int i = 0; i < 8; ++i) images.push_back(res::TreeImage(i));
    m_tree->SetImageList(std::move(images));

    InitTemplate();
    return true;
}

void CTreeWnd::InitTemplate() {
    assert(m_tree != nullptr);
    // The section goes in before the tree item, whose label is derived from the template.
    m_tmpl->AddInitialSection();
    const TreeItem item = m_tree->InsertItem(kTreeRoot, kInsertLast, TreeLabel::FromItem(), 0, 1);
    m_tree->SetItemData(item, 0);
    m_tree->SelectItem(item);
}

CTemplateTree& CTreeWnd::Tree() {
    assert(m_tree != nullptr);
    return *m_tree;
}

void CTreeWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_tree != nullptr) m_tree->setGeometry(0, 0, event->size().width(), event->size().height());
}
