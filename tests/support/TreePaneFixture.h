// The tree pane under test: a real CTreeWnd on the offscreen platform with a
// recording host in the frame's place, and QAbstractItemModelTester watching the
// view's model throughout; shared by the tree and the clipboard suites.
#pragma once

#include "model/Template.h"
#include "tests/support/Cp1251Text.h"
#include "tests/support/HistorySupport.h"
#include "tests/support/QtTestSupport.h"
#include "tree/TreeWnd.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QString>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace treetest {

// The frame's part. At every OnItemSelected it checks what the frame relies
// on: the item handed over IS the template's item at the selected tree item's
// address, and that tree item is the one the view shows selected.
class RecordingHost : public TreeHost {
public:
    explicit RecordingHost(const Template& tmpl) : m_tmpl(tmpl) {}

    void RegisterTree(CTemplateTree* tree) override;
    void OnItemSelected(const TemplateItem& item) override;
    void ShowResult(const ByteString& path) override { results.push_back(path); }

    struct Selection {
        ItemAddress address;
        TemplateItem item;  // a copy, as the property pane loads it
    };
    CTemplateTree* tree = nullptr;
    int registrations = 0;
    std::vector<Selection> selections;
    std::vector<ByteString> results;

    void Forget() {
        selections.clear();
        results.clear();
    }

private:
    const Template& m_tmpl;
};

// A template item with its subtree, for building test templates briefly.
struct Node {
    std::string name;  // UTF-8
    std::string text;  // UTF-8
    std::uint8_t kind = ItemKind::Section;
    std::uint8_t choiceOne = 1;
    std::vector<Node> children;
};
Node S(std::string name, std::vector<Node> children = {}, std::string text = {});
Node P(std::string text, std::vector<Node> children = {});
// Child lists are appended in the order a depth-first walk reaches each parent.
Template Build(const std::vector<Node>& topLevel);
// `lists` lists of one default section each, every one the child list of the one before.
Template Chain(std::size_t lists);

// One row as the view's model shows it, in pre-order.
struct Row {
    std::size_t depth;
    ItemAddress data;
    QString label;
    int image;
    int selectedImage;
    bool operator==(const Row&) const = default;
};
void PrintTo(const Row& row, std::ostream* out);
std::vector<Row> ShownRows(const QAbstractItemModel& model);
// The rows that the tree invariant asks for, from the template.
std::vector<Row> ExpectedRows(const Template& tmpl);

class TreePaneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CTemplateTree& tree() { return pane.Tree(); }
    // As File Open does it: empty tree, replace the template, rebuild, select the first item.
    void Open(Template loaded);
    TreeItem ItemAt(const std::vector<int>& rowPath);  // rows from the top level down
    QString LabelOf(TreeItem item);
    int ImageOf(TreeItem item);
    void ExpectMirrorsTemplate();
    // Pastes a copy of `source` without its children next to (or as the last
    // child of) `target` through the tree's paste; the new item, not selected.
    TreeItem PasteCopy(const TemplateItem& source, TreeItem target, bool asChild) {
        return tree().PasteSubtree(historytest::OneItem(source), target,
                                   asChild ? PastePlace::AsChild : PastePlace::Beside);
    }

    Template tmpl;
    RecordingHost host{tmpl};
    CTreeWnd pane;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

}  // namespace treetest
