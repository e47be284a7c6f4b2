// Export, print and the preview through the real window: the File menu's
// entries, Ctrl+P, the copy read back by the formats' real readers, and the
// status note of a failure.
#include "ExportTestSupport.h"
#include "export/RichWriters.h"
#include "tests/support/ShellFixture.h"

#include "frame/StatusBar.h"
#include "res/resource.h"
#include "tree/TemplateTree.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>

#ifdef TALVER_PRINT
#include <QPrintPreviewDialog>
#endif

namespace {

// Starts each test with the sample saved to disk and opened through the File menu. Dialog answers
// are put into `services` beforehand; a dialog without one counts as cancelled.
class ExportCommands : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(ExportSample().Save(ModelPath(Path("Договор.tlv"))));
        // The answer has to be queued before the command runs, because the command asks for the
        // path at once.
        services.openPaths.push_back(Path("Договор.tlv"));
        ChooseFromMenu(0, QStringLiteral("&Файл"), ID_FILE_OPEN);
        // A fatal failure in SetUp keeps the test body from running on a window without the
        // sample.
        ASSERT_EQ(frame->m_strFileName, QStringLiteral("Договор.tlv"));
    }
    void Export(const QString& name, ExportFormat format, bool onlySelected = false) {
        services.exportChoices.push_back({Path(name), format, onlySelected});
        ChooseFromMenu(0, QStringLiteral("&Файл"), ID_FILE_EXPORT);
    }
    // Selects "Уровень 2", the second child of the top section, with the keys.
    void SelectSecondChild() {
        CTemplateTree* tree = frame->m_pTree;
        tree->setFocus();
        // Right opens the top section, the first Down goes to its first child and the second Down
        // to the next. This relies on the top section being selected and still closed. The address
        // is list 1, item 1, both counted from zero, where ExportSample puts "Уровень 2".
        for (Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Down}) QTest::keyClick(tree, key);
        ASSERT_EQ(tree->GetItemData(tree->GetSelectedItem()), MakeAddress(1, 1));
    }
    QString Note() const { return frame->m_wndStatusBar->MessageText(); }
};

TEST_F(ExportCommands, EachFormatAsItsReaderSeesIt) {
    SKIP_WITHOUT_READERS();
    SKIP_UNLESS_WRITTEN(ExportFormat::Odt);
    SKIP_UNLESS_WRITTEN(ExportFormat::Pdf);
    Export(QStringLiteral("copy.html"), ExportFormat::Html);
    Export(QStringLiteral("copy.odt"), ExportFormat::Odt);
    Export(QStringLiteral("copy.pdf"), ExportFormat::Pdf);
    Export(QStringLiteral("copy.txt"), ExportFormat::Text);
    // The dialog proposes the template's name and may offer the selected section.
    EXPECT_EQ(services.exportProposedNames, QStringList(4, QStringLiteral("Договор.odt")));
    // One entry for each of the four exports, so a dialog asked twice or not at all fails here
    // too.
    EXPECT_EQ(services.exportSelectionOffered, std::vector<bool>(4, true));

    // The reader prints a line for each piece of text: its kind, a tab, then the text itself.
    const QStringList html = Lines(ReadHtml(Path("copy.html")).out);
    EXPECT_TRUE(html.contains(QStringLiteral("title\tДоговор.tlv"))) << html.join('\n').toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("h1\tДоговор")));
    EXPECT_TRUE(html.contains(QStringLiteral("i\tПараметр: Фамилия")));
    const QStringList odt = Lines(ReadOdt(Path("copy.odt")).out);
    EXPECT_TRUE(odt.contains(QStringLiteral("p\tАвтор: Иванов И. И."))) << odt.join('\n').toStdString();
    EXPECT_TRUE(odt.contains(QStringLiteral("p.i\tПараметр: Фамилия")));
    const QString pdf = ReadPdf(Path("copy.pdf")).out;
    // The sample holds "\r\n" between these two; the PDF has to show them as neighbouring lines
    // with nothing in between.
    EXPECT_TRUE(pdf.contains(QStringLiteral("Первая строка\nВторая строка"))) << pdf.toStdString();
    QFile text(Path("copy.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    // The check starts at the first byte, so a byte order mark before the text would fail it.
    EXPECT_TRUE(text.readAll().startsWith("Автор: Иванов И. И."));
    EXPECT_EQ(Note(), QStringLiteral("Готово"));
    // Exporting is no change to the template.
    EXPECT_EQ(frame->m_bModified, 0);
}

TEST_F(ExportCommands, OnlyTheSelectedSectionWithTheInformation) {
    SKIP_WITHOUT_READERS();
    SKIP_UNLESS_WRITTEN(ExportFormat::Pdf);
    SelectSecondChild();
    Export(QStringLiteral("part.pdf"), ExportFormat::Pdf, true);
    QStringList seen;
    // pdftotext adds indents, blank lines and a form feed after each page; trimming and skipping
    // leave just the visible text.
    for (const QString& line : Lines(ReadPdf(Path("part.pdf")).out))
        if (!line.trimmed().isEmpty()) seen.append(line.trimmed());
    // Two lines of information, nine of the selected section and the page number make twelve. The
    // comparison is exact, so "Договор" or the sibling parameter "Фамилия" getting into the copy
    // would fail it.
    const QStringList expected = QStringList{"Автор: Иванов И. И.", "Организация: ООО «Ромашка» & <сыновья>"} +
                                 SampleDeepLines() + QStringList{"1"};
    EXPECT_EQ(seen, expected);
}

TEST_F(ExportCommands, ANameWithoutAFormatGetsTheChosenFiltersExtension) {
    Export(QStringLiteral("отчёт.v1"), ExportFormat::Html);
    // "v1" is no known format, so it stays part of the name and ".html" is added after it, not put
    // in its place.
    EXPECT_TRUE(QFileInfo::exists(Path("отчёт.v1.html")));
    EXPECT_FALSE(QFileInfo::exists(Path("отчёт.v1")));
    // A name's own format wins over the filter.
    Export(QStringLiteral("plain.txt"), ExportFormat::Pdf);
    QFile file(Path("plain.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF would start with "%PDF-", so the first bytes show which format was written.
    EXPECT_TRUE(file.readAll().startsWith("Автор:"));
}

TEST_F(ExportCommands, AFailureIsAStatusNoteAndCancelDoesNothing) {
    // A folder in the file's place makes the export fail whatever rights the user has.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.html")));
    Export(QStringLiteral("folder.html"), ExportFormat::Html);
    EXPECT_EQ(Note(), QStringLiteral("Не удалось сохранить файл %1: это папка, а не файл").arg(Path("folder.html")));
    // Cancelled: no file, and the next command's note replaces the old one.
    ChooseFromMenu(0, QStringLiteral("&Файл"), ID_FILE_EXPORT);
    // No choice was queued for this second command, so its dialog returned as cancelled.
    EXPECT_EQ(Note(), QStringLiteral("Готово"));
    // Hidden files are listed as well, so a temporary file left by the failed export would show
    // up. The folder is not listed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Договор.tlv"});
}

#ifdef TALVER_PRINT
// Where the PDF readers cannot run, what was printed is at least a PDF file.
void ExpectPdfFile(const QString& path) {
    QFile file(path);
    // An ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_TRUE(file.read(5) == "%PDF-");
    EXPECT_GT(file.size(), 1000);
}

TEST_F(ExportCommands, CtrlPPrintsA4PagesWithTheirNumbers) {
    services.printTo = Path("printed.pdf");
    frame->m_pTree->setFocus();
    // The key goes to the tree, so the shortcut has to work while the tree has the focus.
    QTest::keyClick(frame->m_pTree, Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(services.printSelectionOffered, std::vector<bool>{true});
    ExpectPdfFile(Path("printed.pdf"));
    // Kept before the skip below, which would otherwise end the test before the copy is made.
    KeepForLinuxReaders(Path("printed.pdf"), QStringLiteral("printed.pdf"));
    SKIP_WITHOUT_READERS();
    const QString text = ReadPdf(Path("printed.pdf")).out;
    EXPECT_TRUE(text.contains(QStringLiteral("Параметр: Фамилия"))) << text.toStdString();
    // back() on an empty list is undefined, so the test has to stop here in that case.
    ASSERT_FALSE(Lines(text).isEmpty());
    // The last line is the number of the last page, so "1" also means that the sample fits on one
    // page.
    EXPECT_EQ(Lines(text).back().trimmed(), QStringLiteral("1"));
    EXPECT_TRUE(PdfInfo(Path("printed.pdf")).out.contains(QStringLiteral("(A4)")));
    EXPECT_TRUE(PdfInfo(Path("printed.pdf")).out.contains(QStringLiteral("Title:           Договор.tlv")));
}

TEST_F(ExportCommands, ACancelledPrintDialogPrintsNothing) {
    ChooseFromMenu(0, QStringLiteral("&Файл"), ID_FILE_PRINT);
    // `printTo` was left empty, which cancels the dialog, but it was still asked once.
    EXPECT_EQ(services.printSelectionOffered.size(), 1u);
    EXPECT_EQ(Note(), QStringLiteral("Готово"));
}

TEST_F(ExportCommands, ThePreviewPaintsThePagesThatPrintWould) {
    services.previewTo = Path("preview.pdf");
    ChooseFromMenu(0, QStringLiteral("&Файл"), ID_FILE_PRINT_PREVIEW);
    ExpectPdfFile(Path("preview.pdf"));
    KeepForLinuxReaders(Path("preview.pdf"), QStringLiteral("preview.pdf"));
    SKIP_WITHOUT_READERS();
    const QString text = ReadPdf(Path("preview.pdf")).out;
    EXPECT_TRUE(text.contains(QStringLiteral("Договор"))) << text.toStdString();
    // This note comes from the parameter's `newLine` and `tab`, both 1 in ExportSample.
    EXPECT_TRUE(text.contains(QStringLiteral("(с новой строки, с табуляцией)")));
}

// The real preview window, titled in Russian, painting through the copy.
TEST_F(ExportCommands, TheDesktopPreviewWindow) {
    DesktopFrameServices desktop;
    QPrinter printer;
    int painted = 0;
    QString title;
    {
        // Has to exist before the call below, which blocks while the modal window is open. The
        // title is copied out because the window is gone afterwards.
        WhenShown shown(WhenShown::Kind::Modal, [&title](QWidget* w) {
            title = w->windowTitle();
            EXPECT_NE(qobject_cast<QPrintPreviewDialog*>(w), nullptr);
        });
        desktop.ShowPrintPreview(frame, printer, [&painted](QPrinter*) { ++painted; });
        EXPECT_TRUE(shown.Seen());
    }
    EXPECT_EQ(title, QStringLiteral("Предварительный просмотр"));
    // Qt may ask for the pages more than once while the preview is laid out, so only a lower limit
    // is checked.
    EXPECT_GE(painted, 1);
}
#endif

// Qt's own export dialog: the four filters, the choice of the selected section.
TEST_F(ExportCommands, TheDesktopExportDialog) {
    SKIP_UNLESS_WRITTEN(ExportFormat::Odt);
    SKIP_UNLESS_WRITTEN(ExportFormat::Pdf);
    DesktopFrameServices desktop;
    QStringList filters;
    bool offered = false;
    {
        WhenShown shown(WhenShown::Kind::Modal, [&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            filters = dialog->nameFilters();
            // Index 2 is the third filter, PDF, as in the list expected below.
            dialog->selectNameFilter(filters.value(2));
            auto* onlySelected = dialog->findChild<QCheckBox*>(QStringLiteral("onlySelected"));
            ASSERT_NE(onlySelected, nullptr);
            EXPECT_EQ(onlySelected->text(), QStringLiteral("только выделенный раздел"));
            offered = onlySelected->isEnabled() && onlySelected->isVisible();
            onlySelected->setChecked(true);
            // "fileNameEdit" is the name field inside Qt's own dialog; a native dialog has no such
            // child.
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("вывод.pdf"));
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog*>(dialog)->accept();
        });
        const FrameServices::ExportChoice choice =
            desktop.GetExportFileName(frame, dir.path(), QStringLiteral("Договор.odt"), true);
        EXPECT_TRUE(shown.Seen());
        EXPECT_EQ(QDir::toNativeSeparators(choice.path), Path("вывод.pdf"));
        EXPECT_EQ(choice.format, ExportFormat::Pdf);
        EXPECT_TRUE(choice.onlySelected);
    }
    EXPECT_EQ(filters,
              (QStringList{"Документ ODF (*.odt)", "Веб-страница (*.html)", "Документ PDF (*.pdf)", "Текст (*.txt)"}));
    EXPECT_TRUE(offered);
}

}  // namespace
