// What the spell check adds to typing: a key press in the name field and in the
// text field, from the key to the field painted again (the pane reads the
// field, the tree stores and relabels the item, the result line is shown, the
// field checks its changed words and paints its lines), with checking on
// against checking off, on 1,000 and on 1,000,000 items. On and off alternate
// inside every iteration; "cold" is a key press with checking on after the
// checker forgot every answer, so that each word of the changed line goes to
// Hunspell.
#include "bench/BenchTiming.h"
#include "bench/EditingFrame.h"
#include "model/Cp1251.h"
#include "res/resource.h"
#include "spell/SpellService.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <memory>
#include <string>
#include <vector>

namespace {

using bench::Seconds;

// Russian and English prose with a misspelt word in every few, as a contract clause is typed.
const char kClause[] =
    "Поставщик обязуется передать в собственность Покупателя товар, а Покупатель обязуется принять "
    "и оплатить его в порядке и сроки, предусмотренные настоящим договром. The Supplier shall deliver "
    "the goods acording to the order %ТОВАР% within thirty days.";

// `items` items in lists of 16 filled breadth first, each section named and
// every item with a line of the clause as its text.
Template MakeTemplate(std::size_t items) {
    Template t;
    auto& lists = t.MutableLists();
    ByteString text, sectionName;
    cp1251::FromUtf16(QString::fromUtf8(kClause).left(120).toStdU16String(), text);
    cp1251::FromUtf16(u"Раздел договра", sectionName);
    lists.emplace_back();
    std::size_t made = 0;
    const auto add = [&](ItemList& list) {
        TemplateItem& item = list.emplace_back();
        item.kind = ItemKind::Parameter;
        item.text = text;
        ++made;
    };
    while (made < items && lists[0].size() < 16) add(lists[0]);
    for (std::size_t parent = 0; made < items; ++parent)
        for (std::size_t p = 0; p < lists[parent].size() && made < items; ++p) {
            lists[parent][p].childList = static_cast<std::int32_t>(lists.size());
            lists[parent][p].kind = ItemKind::Section;
            lists[parent][p].name = sectionName;
            ItemList& children = lists.emplace_back();
            while (children.size() < 16 && made < items) add(children);
        }
    return t;
}

// The editing pane with the clause in the section's fields, the cursor at their end.
class ClauseFrame : public EditingFrame {
public:
    explicit ClauseFrame(std::size_t items) : EditingFrame(MakeTemplate(items)) {
        Select(tree->GetRootItem());
        // The clause, twice in the text, once (cut) in the name.
        auto* text = qobject_cast<QPlainTextEdit*>(bar.Control(IDC_ITEM_TEXT));
        text->setPlainText(QString::fromUtf8(kClause) + QLatin1Char('\n') + QString::fromUtf8(kClause));
        text->moveCursor(QTextCursor::End);
        auto* name = qobject_cast<QLineEdit*>(bar.Control(IDC_ITEM_NAME));
        name->setText(QString::fromUtf8(kClause).left(90));
        name->end(false);
        QApplication::processEvents();
    }
    // One key press in the field with `id`, a letter or a Backspace, and the field painted.
    void Key(int id, bool letter) {
        KeyIn(id, letter, QStringLiteral("ф"));
        QWidget* field = bar.Control(id);
        if (auto* text = qobject_cast<QPlainTextEdit*>(field))
            text->viewport()->repaint();
        else
            field->repaint();
    }
};

ClauseFrame& Frame(std::size_t items) {
    static std::vector<std::pair<std::size_t, std::unique_ptr<ClauseFrame>>> frames;
    for (auto& [n, frame] : frames)
        if (n == items) return *frame;
    return *frames.emplace_back(items, std::make_unique<ClauseFrame>(items)).second;
}

// Checking on against off in the field `id` on `items` items.
void KeystrokeOnVsOff(benchmark::State& state, int id, std::size_t items) {
    spell::SpellService& service = spell::SpellService::Instance();
    service.FinishOpening();  // they open on a thread of their own from the first use
    if (!service.HasDictionaries()) {
        state.SkipWithError("no dictionaries in /usr/share/hunspell");
        return;
    }
    ClauseFrame& frame = Frame(items);
    // A letter and a Backspace each way, so that each is compared with its like.
    double on = 0, cold = 0, offLetter = 0, offBack = 0;
    for (auto _ : state) {
        service.SetEnabled(false);
        offLetter += Seconds([&] { frame.Key(id, true); });
        offBack += Seconds([&] { frame.Key(id, false); });
        service.SetEnabled(true);
        QApplication::processEvents();  // the repaint that switching on asked for
        const double s = Seconds([&] { frame.Key(id, true); });
        on += s;
        state.SetIterationTime(s);
        // Every word of the changed line new to the checker: more than any real key press asks.
        service.ForgetAnswers();
        cold += Seconds([&] { frame.Key(id, false); });
        QApplication::processEvents();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["on_us"] = 1e6 * on / n;
    state.counters["off_us"] = 1e6 * offLetter / n;
    state.counters["cold_us"] = 1e6 * cold / n;
    state.counters["off_back_us"] = 1e6 * offBack / n;
    state.counters["ratio_on_to_off"] = on / offLetter;
    state.counters["ratio_cold_to_off"] = cold / offBack;
}

void BM_NameKey_1k(benchmark::State& state) {
    KeystrokeOnVsOff(state, IDC_ITEM_NAME, 1000);
}
void BM_NameKey_1M(benchmark::State& state) {
    KeystrokeOnVsOff(state, IDC_ITEM_NAME, 1'000'000);
}
void BM_TextKey_1k(benchmark::State& state) {
    KeystrokeOnVsOff(state, IDC_ITEM_TEXT, 1000);
}
void BM_TextKey_1M(benchmark::State& state) {
    KeystrokeOnVsOff(state, IDC_ITEM_TEXT, 1'000'000);
}
BENCHMARK(BM_NameKey_1k)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_NameKey_1M)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_TextKey_1k)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_TextKey_1M)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
