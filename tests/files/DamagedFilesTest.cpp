// Damaged and foreign files: whatever a file holds, opening it never crashes;
// an unreadable one says why in the status line and changes nothing, and
// one whose links the model had to repair opens with a note saying so.
#include "FilesFixture.h"

#include "frame/FileNotes.h"
#include "model/TemplateWalk.h"

namespace filetest {
namespace {

// The rows the tree must show for `t`: list 0 and each child list below its item.
QStringList RowsOfTemplate(const Template& t) {
    QStringList rows;
    VisitList(t, 0, [&](ItemAddress, const TemplateItem& item, std::size_t depth) {
        // Two spaces stand for each level, so an item at depth 2 begins with four. A section is
        // labelled by its name, every other kind by its text.
        rows << QString(static_cast<qsizetype>(depth) * 2, QLatin1Char(' ')) +
                    Shown(item.kind == ItemKind::Section ? item.name : item.text);
    });
    return rows;
}

// A childList of 0 means no children: list 0 is the top list. The kind keeps its default, which
// the rows expected below show to be a section's, so the name is the label.
TemplateItem Named(const char* name, std::int32_t childList = 0) {
    TemplateItem item;
    item.name = Cp(name);
    item.childList = childList;
    return item;
}

// Takes the lists as they are, without a check, so broken links reach the file. A list's position
// is the number that childList refers to.
Template WithLists(std::vector<ItemList> lists) {
    Template t;
    t.MutableLists() = std::move(lists);
    return t;
}

TEST_F(FileCommands, FilesCutShortOrNotTemplatesAtAllSayWhyAndChangeNothing) {
    const QByteArray sample = Encoded(SampleTemplate());
    struct Case {
        const char* name;
        QByteArray bytes;
        QString reason;  // empty: cut short, the offset as the model found it
    };
    // The cut lengths fit the encoding of SampleTemplate(): a change to the sample or to the
    // format moves the places the case names speak of. The zero bytes need their explicit length,
    // since a plain literal would end at the first one and repeat the empty case.
    const Case cases[] = {
        {"empty", QByteArray(), QStringLiteral("файл пуст")},
        {"first byte 0", QByteArray("\0\0\0", 3), QStringLiteral("это не файл шаблона")},
        {"a picture", QByteArray("\x89PNG\r\n\x1a\n", 8), QStringLiteral("это не файл шаблона")},
        {"the signature alone", sample.left(1), {}},
        {"cut in the author", sample.left(5), {}},
        {"cut in the list count", sample.left(32), {}},
        {"cut in the first item", sample.left(40), {}},
        {"cut in the second item's name", sample.left(60), {}},
        {"an announced item missing", sample.left(79), {}},
        {"one byte short", sample.left(sample.size() - 1), {}},
    };
    // Ten cases, each with an untouched and with an edited template, make twenty rounds.
    for (const bool modified : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (modified ? ", after an edit" : ""));
            Restart();
            Open(WriteSample(QStringLiteral("good.tlv")));
            // A successful open selects the first row, as the next test checks; starting from
            // another row keeps the two outcomes apart.
            QTest::keyClick(frame->m_pTree, Qt::Key_Down);  // "Договор"
            if (modified) TypeText(frame->m_wndPropertyBar->Control(IDC_ITEM_TEXT), QStringLiteral("ещё"));
            const Seen before = Look();
            ASSERT_EQ(before.modified, modified ? 1 : 0);

            const QString path = Path("damaged.tlv");
            ASSERT_TRUE(WriteBytes(path, c.bytes));
            QString reason = c.reason;
            // The model is asked for the offset, so the test checks that the status line passes it
            // on and holds no byte numbers of its own.
            if (reason.isEmpty()) {
                Template probe;
                LoadReport report;
                ASSERT_FALSE(probe.LoadFromBytes(
                    std::span(reinterpret_cast<const std::uint8_t*>(c.bytes.constData()), c.bytes.size()), &report));
                ASSERT_GT(report.error.offset, 0u);
                reason = QStringLiteral("файл повреждён, он обрывается на байте %1").arg(report.error.offset);
            }
            // Ready in case the open asks about the unsaved edit. Even after No the edit must
            // survive, because the open fails.
            services.answers = {Answer::No};
            Open(path);
            // Both values go in through one arg call, so a "%2" inside the path would not be taken
            // for a placeholder.
            EXPECT_EQ(StatusText(*frame), QStringLiteral("Не удалось открыть файл %1: %2").arg(path, reason));
            EXPECT_EQ(Look(), before);
            EXPECT_EQ(RecentFiles(), QStringList{Path("good.tlv")});

            // The template still works: an edit lands beside the selection.
            Edit();
            // The text typed in the modified rounds changes a label, not the number of rows, so
            // one more row is right in both.
            EXPECT_EQ(Rows().size(), kSampleRows.size() + 1);
        }
    }
}

TEST_F(FileCommands, FilesWithBrokenLinksOpenRepairedWithANote) {
    const QString links = QStringLiteral("повреждённые связи списков исправлены");
    struct Case {
        const char* name;
        Template t;
        QString repaired;  // what the note says was done
    };
    // In the link back, A names list 2 and its B names list 1, which gives the sound tree A, B, X:
    // each list is reached once and only the numbering is out of order, hence a different note. In
    // the last case nothing leads to list 1, so it goes, along with its one item B.
    const Case cases[] = {
        {"a list that names itself", WithLists({{Named("A", 1)}, {Named("B", 1)}}), links},
        {"two lists naming each other", WithLists({{Named("A", 1)}, {Named("B", 2)}, {Named("C", 1)}}), links},
        {"one list named twice", WithLists({{Named("A", 1), Named("B", 1)}, {Named("C")}}), links},
        {"a list that does not exist", WithLists({{Named("A", 99), Named("B")}}), links},
        {"a negative link", WithLists({{Named("A", -1)}}), links},
        {"a link back to a list before its own", WithLists({{Named("A", 2)}, {Named("X")}, {Named("B", 1)}}),
         QStringLiteral("списки расставлены в порядке дерева")},
        {"a list nobody names", WithLists({{Named("A")}, {Named("B")}}),
         QStringLiteral("удалены недостижимые списки: 1 (элементов: 1)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        const QString path = WriteSample(QStringLiteral("links.tlv"), c.t);
        Open(path);
        EXPECT_EQ(StatusText(*frame), QStringLiteral("Файл %1 был повреждён и восстановлен: %2").arg(path, c.repaired));
        EXPECT_EQ(frame->windowTitle(), kTitle + QStringLiteral(" links.tlv"));
        EXPECT_EQ(RecentFiles(), QStringList{path});
        // The repair alone does not count as an edit.
        EXPECT_EQ(frame->m_bModified, 0);
        // Without this, an empty tree would match an empty template in the next check.
        ASSERT_FALSE(Rows().isEmpty());
        // The expected rows come from the repaired template itself: this proves that tree and
        // model agree, not which link the repair kept.
        EXPECT_EQ(Rows(), RowsOfTemplate(frame->GetTemplate()));
        EXPECT_EQ(SelectedLabel(*frame), QStringLiteral("A"));

        // The repaired template edits and saves like any other.
        Press(Qt::Key_F3);
        Press(Qt::Key_F4);
        frame->CommandAction(ID_DELETE_ITEM)->trigger();
        frame->m_pTree->SelectItem(frame->m_pTree->GetRootItem());
        frame->CommandAction(ID_DELETE_ITEM)->trigger();
        EXPECT_EQ(Rows(), RowsOfTemplate(frame->GetTemplate()));
        Save(Path("saved.tlv"));
        Template reread;
        LoadReport report;
        ASSERT_TRUE(reread.Load(ModelPathOf(Path("saved.tlv")), &report));
        // What was saved must load without a second repair, so the sound links are in the file and
        // not just in memory.
        EXPECT_FALSE(report.Repaired());
        EXPECT_TRUE(reread == frame->GetTemplate());
    }
}

TEST_F(FileCommands, ForeignFieldValuesAndTrailingBytesOpenAsTheyAre) {
    Template t;
    auto& top = t.MutableLists().emplace_back();
    top.push_back(
        {.childList = 0, .name = Cp("Имя"), .text = Cp("Текст"), .kind = 2, .choiceOne = 5, .newLine = 2, .tab = 0});
    top.push_back(Named("Второй"));
    const QString path = Path("foreign.tlv");
    ASSERT_TRUE(WriteBytes(path, Encoded(t) + QByteArray("trailing bytes")));
    Open(path);
    EXPECT_EQ(StatusText(*frame), QStringLiteral("Готово")) << "nothing needed repair";
    // Any kind but a section's: labelled by its text, shown in the parameter form.
    EXPECT_EQ(Rows(), (QStringList{"Текст", "Второй"}));
    EXPECT_EQ(frame->m_wndPropertyBar->FormId(), IDD_PARAMETER_FORM);
    EXPECT_TRUE(IsChecked(*frame, IDC_CHOICE_ALL)) << "any choice but 1 marks the second button";
    EXPECT_TRUE(IsChecked(*frame, IDC_NEW_LINE));
    EXPECT_EQ(frame->m_bModified, 0);
    // Unedited, the values go back to the file as they came.
    Save(Path("again.tlv"));
    // The expected bytes lack the trailing ones, which a save drops, while 2, 5 and 2 must not be
    // turned into 1 by having been shown in the form.
    EXPECT_EQ(ReadBytes(Path("again.tlv")), Encoded(t));
}

}  // namespace
}  // namespace filetest
