// The tree control at scale, each figure against a baseline measured in the
// same process:
//  - RebuildTree of 1,000,000 items against a QTreeWidget filled in bulk
//    (addChildren, addTopLevelItems) with the same tree: time and heap bytes;
//  - a keystroke in the name edit (the whole ApplyProperties path: model,
//    relabel, picture, result line) on 1,000,000 items against 1,000 items;
//  - NewSection among 10,000 siblings, and DeleteSelected with a rebuild of
//    1,000,000 items, against the 16 ms of one frame;
//  - a key press in the real name field of the deepest of 1,100 chained sections
//    with 65,535-byte texts (a 72 MB result path, shown cut), against one on the
//    top-level section of the same chain (its own text whole);
//  - the undo and the redo of a leaf's create and delete, of a subtree's
//    delete, and of the other kinds of step (a create or paste that makes
//    lists, the moves, a drop, a duplicate, replace-all), at 1,000 and at
//    1,000,000 items, against the command they take back or repeat.
#include "bench/BenchTemplate.h"
#include "bench/BenchTiming.h"
#include "bench/EditingFrame.h"
#include "bench/QtBenchMain.h"
#include "frame/EditHistory.h"
#include "model/Cp1251.h"
#include "model/SubtreePaste.h"
#include "model/TemplateReplace.h"
#include "props/PropertyBar.h"
#include "props/PropertyHost.h"
#include "res/resource.h"
#include "tree/TemplateTree.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>

#include <malloc.h>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::Seconds;

std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

constexpr double kFrameSeconds = 0.016;

ByteString Bytes(std::size_t i, std::size_t length) {
    ByteString s(length, '\0');
    for (std::size_t k = 0; k < length; ++k) s[k] = static_cast<char>(0xC0 + (i * 13 + k * 7) % 64);
    return s;
}

// `items` items; every list holds `fanout` of them (the last may hold fewer), and
// the lists are filled breadth first, so each child list lies above its parent's.
// Items with children are sections, leaves parameters.
Template MakeTemplate(std::size_t items, std::size_t fanout, std::size_t topLevel) {
    Template t;
    auto& lists = t.MutableLists();
    lists.emplace_back();
    std::size_t made = 0;
    const auto add = [&](ItemList& list) {
        TemplateItem item;
        item.kind = ItemKind::Parameter;
        item.text = Bytes(made, 6 + made % 20);
        list.push_back(item);
        ++made;
    };
    while (made < items && lists[0].size() < topLevel) add(lists[0]);
    for (std::size_t parentList = 0; made < items; ++parentList) {
        for (std::size_t p = 0; p < lists[parentList].size() && made < items; ++p) {
            lists[parentList][p].childList = static_cast<std::int32_t>(lists.size());
            lists[parentList][p].kind = ItemKind::Section;
            lists[parentList][p].name = Bytes(p, 10);
            ItemList& children = lists.emplace_back();
            while (children.size() < fanout && made < items) add(children);
        }
    }
    return bench::Reopened(t);  // held as the editor holds a template it opened from a file
}

// The frame's part, reduced to what a property pane costs at least: a copy of
// the item and of the result path.
class ResultHost : public TreeHost {
public:
    void RegisterTree(CTemplateTree*) override {}
    void OnItemSelected(const TemplateItem& item) override { m_item = item; }
    void ShowResult(const ByteString& path) override { m_result = path; }

private:
    TemplateItem m_item;
    ByteString m_result;
};

struct Pane {
    explicit Pane(Template t) : tmpl(std::move(t)), tree(std::make_unique<CTemplateTree>(tmpl, &host)) {
        tree->resize(400, 600);
        tree->show();
        tree->RebuildTree();
        tree->SelectItem(tree->GetRootItem());
        QApplication::processEvents();
    }
    TreeItem At(std::initializer_list<int> rows) const {
        TreeItem item;
        for (int row : rows) {
            item = tree->GetChildItem(item);
            for (int r = 0; r < row; ++r) item = tree->GetNextSiblingItem(item);
        }
        return item;
    }
    Template tmpl;
    ResultHost host;
    std::unique_ptr<CTemplateTree> tree;
};

constexpr std::size_t kMillion = 1'000'000;
constexpr std::size_t kFanout = 16;  // a million items fit into 62,500 lists

const Template& MillionTemplate() {
    static const Template t = MakeTemplate(kMillion, kFanout, kFanout);
    return t;
}

// The same tree as QTreeWidgetItems: label, icon and item data, built bottom-up
// and handed over with addChildren and addTopLevelItems, the fastest bulk fill.
void FillWidget(QTreeWidget& widget, const Template& t, const QIcon& section, const QIcon& parameter) {
    const auto make = [&](const TemplateItem& item, ItemAddress address) {
        auto* w = new QTreeWidgetItem;
        w->setText(0,
                   QString::fromStdU16String(cp1251::ToUtf16(item.kind == ItemKind::Section ? item.name : item.text)));
        w->setIcon(0, item.kind == ItemKind::Parameter ? parameter : section);
        w->setData(0, Qt::UserRole, address);
        return w;
    };
    const auto& lists = t.Lists();
    std::vector<QList<QTreeWidgetItem*>> built(lists.size());
    // Child lists lie above their parents', so going downwards finds every child
    // list complete.
    for (std::size_t l = lists.size(); l-- > 0;) {
        QList<QTreeWidgetItem*>& out = built[l];
        out.reserve(static_cast<qsizetype>(lists[l].size()));
        for (std::size_t p = 0; p < lists[l].size(); ++p) {
            QTreeWidgetItem* w =
                make(lists[l][p], MakeAddress(static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(p)));
            if (const std::uint16_t c = lists[l][p].ChildListIndex(); c != 0) {
                w->addChildren(built[c]);
                built[c].clear();
            }
            out.push_back(w);
        }
    }
    widget.addTopLevelItems(built[0]);
}

void BM_Rebuild1M_vs_QTreeWidget(benchmark::State& state) {
    const Template& t = MillionTemplate();
    const QIcon section(QPixmap(18, 16));
    const QIcon parameter(QPixmap(18, 16));
    double ours = 0, widget = 0;
    std::size_t oursBytes = 0, widgetBytes = 0;
    for (auto _ : state) {
        Template copy = t;
        ResultHost host;
        {
            CTemplateTree tree(copy, &host);
            const std::size_t before = HeapInUse();
            const double s = Seconds([&] { tree.RebuildTree(); });
            oursBytes += HeapInUse() - before;
            ours += s;
            state.SetIterationTime(s);
            benchmark::DoNotOptimize(tree.GetCount());
        }
        {
            QTreeWidget w;
            const std::size_t before = HeapInUse();
            widget += Seconds([&] { FillWidget(w, t, section, parameter); });
            widgetBytes += HeapInUse() - before;
            benchmark::DoNotOptimize(w.topLevelItemCount());
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = 1000 * ours / n;
    state.counters["widget_ms"] = 1000 * widget / n;
    state.counters["speedup"] = widget / ours;
    state.counters["ours_B_per_item"] = static_cast<double>(oursBytes) / n / kMillion;
    state.counters["widget_B_per_item"] = static_cast<double>(widgetBytes) / n / kMillion;
    state.counters["memory_ratio"] = static_cast<double>(widgetBytes) / static_cast<double>(oursBytes);
}
BENCHMARK(BM_Rebuild1M_vs_QTreeWidget)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A name typed letter by letter into the section at depth 2 of templates of
// 1,000, 100,000 and 1,000,000 items, by turns.
void BM_Keystroke_1M_vs_1k(benchmark::State& state) {
    Pane small(MakeTemplate(1000, kFanout, kFanout));
    Pane middle(MakeTemplate(100'000, kFanout, kFanout));
    Pane large(MillionTemplate());
    for (Pane* pane : {&small, &middle, &large}) pane->tree->SelectItem(pane->At({0, 0, 0}));
    const auto keystroke = [](Pane& pane, const ByteString& name) {
        const TemplateItem& item = *pane.tmpl.ItemAt(pane.tree->GetItemData(pane.tree->GetSelectedItem()));
        const ByteString text(item.text);
        return Seconds([&] { pane.tree->ApplyProperties(name, text, 1, 0, 0); });
    };
    ByteString name;
    double smallSeconds = 0, middleSeconds = 0, largeSeconds = 0;
    for (auto _ : state) {
        name.push_back(static_cast<char>(0xE0 + name.size() % 32));
        if (name.size() > 40) name.clear();
        smallSeconds += keystroke(small, name);
        middleSeconds += keystroke(middle, name);
        const double s = keystroke(large, name);
        largeSeconds += s;
        state.SetIterationTime(s);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["1k_us"] = 1e6 * smallSeconds / n;
    state.counters["100k_us"] = 1e6 * middleSeconds / n;
    state.counters["1M_us"] = 1e6 * largeSeconds / n;
    state.counters["ratio_1M_to_1k"] = largeSeconds / smallSeconds;
    state.counters["ratio_100k_to_1k"] = middleSeconds / smallSeconds;
}
BENCHMARK(BM_Keystroke_1M_vs_1k)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20000);

// A new sibling after the first of 10,000 top-level items (each with 99 children,
// a million items in all): the model shifts 9,999 items, the tree renumbers them.
void BM_NewSection_10kSiblings(benchmark::State& state) {
    Pane pane(MakeTemplate(kMillion, 99, 10'000));
    double total = 0;
    for (auto _ : state) {
        pane.tree->SelectItem(pane.tree->GetRootItem());
        const double s = Seconds([&] { pane.tree->NewSection(false); });
        total += s;
        state.SetIterationTime(s);
        pane.tree->DeleteSelected();  // a leaf: removed in place, not timed
    }
    state.counters["ms"] = 1000 * total / static_cast<double>(state.iterations());
    state.counters["frame_share"] = total / static_cast<double>(state.iterations()) / kFrameSeconds;
}
BENCHMARK(BM_NewSection_10kSiblings)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// Deleting a section with 16 children out of a million items: its list goes,
// every later list moves, and the tree shows the template as a rebuild would.
// The model's own share (Template::DeleteItem on the same template) and one
// read pass over all items are measured alongside.
void BM_DeleteSelectedWithRebuild_1M(benchmark::State& state) {
    Pane pane(MillionTemplate());
    double total = 0, model = 0, scan = 0;
    std::size_t sink = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pane.tree->DeleteAllItems();
        pane.tmpl = MillionTemplate();
        pane.tree->RebuildTree();
        pane.tree->SelectItem(pane.At({0, 0, 0}));
        const ItemAddress address = pane.tree->GetItemData(pane.tree->GetSelectedItem());
        Template alone = MillionTemplate();
        model += Seconds([&] { alone.DeleteItem(address); });
        scan += Seconds([&] {
            for (const ItemList& list : alone.Lists())
                for (const TemplateItem& item : list) sink += item.kind + static_cast<std::size_t>(item.childList);
        });
        state.ResumeTiming();
        const double s = Seconds([&] { pane.tree->DeleteSelected(); });
        total += s;
        state.SetIterationTime(s);
    }
    benchmark::DoNotOptimize(sink);
    const double n = static_cast<double>(state.iterations());
    state.counters["ms"] = 1000 * total / n;
    state.counters["model_ms"] = 1000 * model / n;
    state.counters["tree_ms"] = 1000 * (total - model) / n;
    state.counters["read_pass_ms"] = 1000 * scan / n;
    state.counters["frame_share"] = total / n / kFrameSeconds;
    state.counters["tree_frame_share"] = (total - model) / n / kFrameSeconds;
}
BENCHMARK(BM_DeleteSelectedWithRebuild_1M)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// 1,100 sections, each the only child of the one before, each text 65,535 bytes:
// the 72 MB file that made every key press on a deep item cost seconds.
Template LongTextChain() {
    constexpr std::size_t kLevels = 1100;
    Template t;
    auto& lists = t.MutableLists();
    lists.resize(kLevels);
    for (std::size_t l = 0; l < kLevels; ++l) {
        TemplateItem& item = lists[l].emplace_back();
        item.name = Bytes(l, 12);
        item.text = Bytes(l, MaxStringBytes);
        if (l + 1 < kLevels) item.childList = static_cast<std::int32_t>(l + 1);
    }
    return bench::Reopened(t);
}

void BM_Keystroke_DeepChain_vs_TopLevel(benchmark::State& state) {
    const Template chain = LongTextChain();
    EditingFrame deep(chain);
    EditingFrame top(chain);
    deep.Select(deep.Deepest());
    top.Select(top.tree->GetRootItem());
    double deepSeconds = 0, topSeconds = 0;
    bool letter = true;
    for (auto _ : state) {
        topSeconds += Seconds([&] { top.KeyInName(letter); });
        const double s = Seconds([&] { deep.KeyInName(letter); });
        deepSeconds += s;
        state.SetIterationTime(s);
        letter = !letter;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["deep_us"] = 1e6 * deepSeconds / n;
    state.counters["top_us"] = 1e6 * topSeconds / n;
    state.counters["ratio_deep_to_top"] = deepSeconds / topSeconds;
    state.counters["deep_result_chars"] = static_cast<double>(deep.ResultLength());
    state.counters["top_result_chars"] = static_cast<double>(top.ResultLength());
}
BENCHMARK(BM_Keystroke_DeepChain_vs_TopLevel)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(400);

// ---- Open all, close all ----

// "Open all" on the million items (62,500 parents, five levels) against
// QTreeView's own expandAll on a second tree of the same template, each with
// the layout and the paint that follow; "close all" of ours alongside.
void BM_ExpandAll_1M_vs_QtExpandAll(benchmark::State& state) {
    Pane ours(MillionTemplate());
    Pane qt(MillionTemplate());
    double oursSeconds = 0, qtSeconds = 0, collapseSeconds = 0;
    for (auto _ : state) {
        const double s = Seconds([&] {
            ours.tree->ExpandAll();
            QApplication::processEvents();
        });
        oursSeconds += s;
        state.SetIterationTime(s);
        qtSeconds += Seconds([&] {
            static_cast<QTreeView&>(*qt.tree).expandAll();
            QApplication::processEvents();
        });
        collapseSeconds += Seconds([&] {
            ours.tree->CollapseAll();
            QApplication::processEvents();
        });
        qt.tree->collapseAll();
        QApplication::processEvents();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = 1000 * oursSeconds / n;
    state.counters["qt_ms"] = 1000 * qtSeconds / n;
    state.counters["ratio_to_qt"] = oursSeconds / qtSeconds;
    state.counters["collapse_all_ms"] = 1000 * collapseSeconds / n;
}
BENCHMARK(BM_ExpandAll_1M_vs_QtExpandAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- end of open all, close all ----

// ---- undo and redo against the command ----

// The eighth leaf (or the last) of the first list of leaves down the first children.
TreeItem DeepLeaf(const Pane& pane) {
    TreeItem item = pane.tree->GetRootItem();
    while (TreeItem child = pane.tree->GetChildItem(item)) {
        if (!pane.tree->ItemHasChildren(item)) break;
        item = child;
    }
    for (int i = 0; i < 7 && pane.tree->GetNextSiblingItem(item); ++i) item = pane.tree->GetNextSiblingItem(item);
    return item;
}

// Each iteration: `select`, then `command`, its undo and its redo timed, and
// an untimed undo that brings the template back for the next one. The events
// that each posts are handled between them, untimed.
void TimeUndoAndRedo(benchmark::State& state, EditHistory& history, const std::function<void()>& select,
                     const std::function<void()>& command) {
    double commandSeconds = 0, undo = 0, redo = 0;
    for (auto _ : state) {
        select();
        QApplication::processEvents();
        const double c = Seconds(command);
        QApplication::processEvents();
        const double u = Seconds([&] { history.Travel(false); });
        QApplication::processEvents();
        const double r = Seconds([&] { history.Travel(true); });
        QApplication::processEvents();
        history.Travel(false);
        QApplication::processEvents();
        commandSeconds += c;
        undo += u;
        redo += r;
        state.SetIterationTime(c + u + r);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["command_ms"] = 1000 * commandSeconds / n;
    state.counters["undo_ms"] = 1000 * undo / n;
    state.counters["redo_ms"] = 1000 * redo / n;
    state.counters["undo_ratio"] = undo / commandSeconds;
    state.counters["redo_ratio"] = redo / commandSeconds;
}

// A leaf in the middle of the deepest list: created after it, or deleted, then
// the step undone and redone through the window's history. Neither touches a
// list, so the command itself changes one row and renumbers its siblings; the
// undo and the redo are measured against it. The deletes of subtrees take
// lists out. Arguments: 0 create, 1 delete,
// 2 delete of the leaf's parent with its 16 leaves, 3 delete of the first
// child of the first top-level item with its subtree (some 4,000 items and 260
// lists at a million); the template's size.
void BM_UndoRedoLeaf_vs_Command(benchmark::State& state) {
    const std::int64_t kind = state.range(0);
    const bool deletes = kind != 0;
    const auto items = static_cast<std::size_t>(state.range(1));
    Pane pane(items == kMillion ? MillionTemplate() : MakeTemplate(items, kFanout, kFanout));
    EditHistory history(pane.tmpl);
    history.SetTree(pane.tree.get());
    const auto leaf = [&] {
        const TreeItem item = DeepLeaf(pane);
        if (kind == 2) return pane.tree->GetParentItem(item);
        if (kind == 3) return pane.At({0, 0});
        return item;
    };
    TimeUndoAndRedo(
        state, history, [&] { pane.tree->SelectItem(leaf()); },
        [&] { deletes ? pane.tree->DeleteSelected() : pane.tree->NewSection(false); });
}
BENCHMARK(BM_UndoRedoLeaf_vs_Command)
    ->ArgNames({"delete", "items"})
    ->Args({0, 1000})
    ->Args({1, 1000})
    ->Args({0, 1'000'000})
    ->Args({1, 1'000'000})
    ->Args({2, 1000})
    ->Args({2, 1'000'000})
    ->Args({3, 1'000'000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// The other kinds of step, each on the section at rows {0, 0, 3} (16 leaves
// at 1,000 items; some 4,000 items and 260 lists below it at a million) or on
// a leaf of the deepest list: the command through the window's history or the
// tree, as the window gives it, then its undo and its redo, and an untimed
// undo that brings the template back. Arguments: the kind (StepKind),
// the template's size.
enum StepKind : std::int64_t {
    kCreateChild,   // F3 on a leaf: a new section as its child, in a new list
    kPasteSubtree,  // Ctrl+V of a copy of the section beside it
    kMoveDown,      // Ctrl+Down: swapped with its next sibling
    kIndent,        // Ctrl+Right: the last child of its previous sibling
    kOutdent,       // Ctrl+Left: the next sibling of its parent
    kDrop,          // dropped onto the first child of the second top-level item
    kDuplicate,     // Ctrl+D
    kReplaceAll,    // one needle replaced in every item that holds it
};

void BM_UndoRedoStep_vs_Command(benchmark::State& state) {
    const auto kind = static_cast<StepKind>(state.range(0));
    const auto items = static_cast<std::size_t>(state.range(1));
    Pane pane(items == kMillion ? MillionTemplate() : MakeTemplate(items, kFanout, kFanout));
    EditHistory history(pane.tmpl);
    history.SetTree(pane.tree.get());
    // A needle that the longer generated texts hold now and then (about 8 in
    // 1,000 items): 22 of the bytes that one of them starts with, case kept.
    const ByteString needle = Bytes(0, 22);
    const ByteString replacement = "\xC0\xC1\xC2\xC3";
    std::size_t replaced = 0;
    const auto command = [&] {
        const TreeItem section = pane.At({0, 0, 3});
        switch (kind) {
        case kCreateChild: pane.tree->NewSection(true); break;
        case kPasteSubtree: {
            const std::optional<ClipSubtree> copy = CopySubtree(pane.tmpl, pane.tree->GetItemData(section));
            pane.tree->SelectItem(pane.tree->PasteSubtree(*copy, section, PastePlace::Beside));
            break;
        }
        case kMoveDown: history.MoveItem(MoveDirection::Down); break;
        case kIndent: history.Indent(); break;
        case kOutdent: history.Outdent(); break;
        case kDrop:
            history.MoveItemTo(pane.tree->GetItemData(section), pane.tree->GetItemData(pane.At({1, 0})),
                               PastePlace::AsChild);
            break;
        case kDuplicate: history.DuplicateSelected(); break;
        case kReplaceAll: {
            const ReplaceSpec spec{needle, replacement, true, FindFields{}};
            replaced = ReplaceEverywhere(pane.tmpl, history.History(), spec).replaced;
            // What the window does after a replacement: the labels and the pane anew.
            pane.tree->viewport()->update();
            pane.tree->OnSelChanged();
            break;
        }
        }
    };
    TimeUndoAndRedo(
        state, history,
        [&] {
            pane.tree->SelectItem(kind == kCreateChild ? DeepLeaf(pane) : pane.At({0, 0, 3}));
        },
        command);
    if (kind == kReplaceAll) state.counters["replaced"] = static_cast<double>(replaced);
}
// At 1,000 items a step takes tens of microseconds, so more iterations keep
// one slow one from moving the ratio.
BENCHMARK(BM_UndoRedoStep_vs_Command)
    ->ArgNames({"kind", "items"})
    ->ArgsProduct({{kCreateChild, kPasteSubtree, kMoveDown, kIndent, kOutdent, kDrop, kDuplicate, kReplaceAll}, {1000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(400);
BENCHMARK(BM_UndoRedoStep_vs_Command)
    ->ArgNames({"kind", "items"})
    ->ArgsProduct({{kCreateChild, kPasteSubtree, kMoveDown, kIndent, kOutdent, kDrop, kDuplicate, kReplaceAll},
                   {1'000'000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// ---- end of undo and redo ----

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithApplication(argc, argv);
}
