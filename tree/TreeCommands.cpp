// The editing commands of the tree. Their step orders matter: the tree reports
// a selection change synchronously, so at every SelectItem and DeleteItem the
// template and the item data of every item that may become selected agree.
#include "tree/TemplateTree.h"

#include "tree/ItemRules.h"

bool CTemplateTree::NewSection(bool asChild) {
    return NewItem(Section, asChild);
}

bool CTemplateTree::NewParameter(bool asChild) {
    return NewItem(Parameter, asChild);
}

bool CTemplateTree::NewItem(std::uint8_t kind, bool asChild) {
    const HTREEITEM selected = GetSelectedItem();
    if (!selected) return false;
    // Also for a sibling, which creates no list: the limit is the command's, not the model's.
    if (m_tmpl.ListCount() >= MaxListCount) return false;

    ItemAddress newAddress = 0;
    bool siblingsShifted = false;
    // The model also refuses a list that is full (MaxItemsPerList); then there is
    // no item for a tree item to show.
    if (!m_tmpl.InsertItem(GetItemData(selected), asChild, kind, newAddress, siblingsShifted)) return false;

    const HTREEITEM parent = GetParentItem(selected);
    const std::uint8_t image = ImageIndexFor(kind, 1);
    const HTREEITEM item = asChild ? InsertItem(selected, kInsertLast, TreeLabel::FromItem(), image, image + 1)
                                   : InsertItem(parent, selected, TreeLabel::FromItem(), image, image + 1);
    SetItemData(item, newAddress);
    // Only the later siblings still carry their old positions here; neither the
    // new item nor its ancestors are among them.
    SelectItem(item);
    if (siblingsShifted) RenumberChildren(parent);
    return true;
}

bool CTemplateTree::DeleteSelected() {
    const HTREEITEM selected = GetSelectedItem();
    if (!selected) return false;
    const ItemAddress address = GetItemData(selected);
    const HTREEITEM parent = GetParentItem(selected);
    if (!parent && !GetNextSiblingItem(selected) && !GetPrevSiblingItem(selected)) return false;

    // The tree item goes first: the selection moves and is reported while the
    // template still holds every item as the item data say.
    DeleteItem(selected);
    RenumberChildren(parent);

    const TemplateItem* item = m_tmpl.ItemAt(address);
    bool rebuild = item != nullptr && item->ChildListIndex() != 0;
    m_tmpl.DeleteItem(address);

    const std::uint16_t list = AddressList(address);
    if (parent && list < m_tmpl.ListCount() && m_tmpl.ItemCount(list) == 0) {
        // The parent's list lies below its child list, so removing that list
        // leaves the parent where its item data say.
        const ItemAddress parentAddress = GetItemData(parent);
        m_tmpl.DeleteList(list);
        if (TemplateItem* parentItem = m_tmpl.ItemAt(parentAddress)) parentItem->childList = 0;
        rebuild = true;
    }

    if (rebuild) {
        DeleteAllItems();
        RebuildTree();
        SelectItem(GetRootItem());
    }
    return true;
}

void CTemplateTree::ApplyProperties(const ByteString& name, const ByteString& text, std::uint8_t choiceOne,
                                    std::uint8_t newLine, std::uint8_t tab) {
    const HTREEITEM selected = GetSelectedItem();
    if (!selected) return;
    m_tmpl.SetItemProperties(GetItemData(selected), name, text, choiceOne, newLine, tab);
    // The label is read from the item, so the new name or text shows as soon as
    // the view hears of the change.
    SetItemText(selected, TreeLabel::FromItem());

    int image = 0;
    int selectedImage = 0;
    GetItemImage(selected, image, selectedImage);
    if (choiceOne != 0 && image % 4 != 0)
        SetItemImage(selected, image - 2, selectedImage - 2);
    else if (choiceOne == 0 && image % 4 == 0)
        SetItemImage(selected, image + 2, selectedImage + 2);

    if (m_host != nullptr) {
        ByteString path;
        GetResultPath(selected, path);
        m_host->ShowResult(path);
    }
}

HTREEITEM CTemplateTree::InsertCopiedItem(const TemplateItem& source, HTREEITEM target, bool asChild) {
    if (!IsItem(target)) return {};
    ItemAddress newAddress = 0;
    bool siblingsShifted = false;
    const std::uint8_t kind = source.kind == Section ? Section : Parameter;
    // Refused for a full list, and for a child list beyond MaxListCount: a paste
    // stops there instead of creating one list too many.
    if (!m_tmpl.InsertItem(GetItemData(target), asChild, kind, newAddress, siblingsShifted)) return {};

    TemplateItem& copy = *m_tmpl.ItemAt(newAddress);
    copy.name = source.name;
    copy.text = source.text;
    copy.choiceOne = source.choiceOne;
    copy.newLine = source.newLine;
    copy.tab = source.tab;

    // From the source's kind, not the model's: a kind byte of 2 shows the section
    // pictures until the next rebuild. The label reads the same either way, since
    // the model's kind is 1 exactly when the source's is.
    const std::uint8_t image = ImageIndexFor(source.kind, source.choiceOne);
    const HTREEITEM parent = GetParentItem(target);
    const HTREEITEM item = asChild ? InsertItem(target, kInsertLast, TreeLabel::FromItem(), image, image + 1)
                                   : InsertItem(parent, target, TreeLabel::FromItem(), image, image + 1);
    SetItemData(item, newAddress);
    if (siblingsShifted) RenumberChildren(parent);
    return item;
}
