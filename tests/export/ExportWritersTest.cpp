// Each writer's output read back by a real reader of its format: Python's
// html.parser for HTML, zipfile and ElementTree for ODT, poppler for PDF.
#include "ExportTestSupport.h"
#include "export/ExportFile.h"
#include "export/PlainWriters.h"
#include "export/RichWriters.h"
#include "tests/support/Cp1251Text.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <ostream>

#include <sys/stat.h>

// Readable failure messages.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
// Both printers sit outside the unnamed namespace because GoogleTest finds PrintTo by
// argument-dependent lookup, which searches the namespace of the Qt types, here the global one.
// Inside the unnamed namespace they would be passed over.
void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace {

// Each test gets a fixture object of its own, and with it an empty folder, so file names such as
// "long.pdf" can repeat between tests.
class ExportWritersTest : public ::testing::Test {
protected:
    // Exports under a fixed document title, the one the HTML and PDF tests expect to read back as
    // "Договор.tlv". The path comes back even when the export failed, since the check inside is
    // not fatal; the reader's complaint then follows as a second failure.
    QString Export(ExportFormat format, const QString& name, const Template& tmpl = ExportSample(),
                   readable::Scope scope = {}) {
        const QString path = dir.filePath(name);
        FileError error;
        EXPECT_TRUE(ExportReadableCopy(tmpl, scope, format, QStringLiteral("Договор.tlv"), path.toStdString(), &error))
            << static_cast<int>(error.code);
        return path;
    }
    // A reader's lines.
    static QStringList Seen(const ReaderRun& run) {
        // Non-fatal checks, because an ASSERT macro returns without a value and so cannot stand in
        // a function that returns one. A missing reader therefore shows up here and again as an
        // unexpected list of lines.
        EXPECT_TRUE(run.started) << "reader not installed (scripts/install-deps.sh installs it)";
        EXPECT_EQ(run.exitCode, 0);
        return Lines(run.out);
    }
    // Removes the folder and what lies in it when the fixture is destroyed at the end of the test.
    QTemporaryDir dir;
};

TEST_F(ExportWritersTest, HtmlPageAsAParserReadsIt) {
    SKIP_WITHOUT_READERS();
    // The reader lists an inner element before the one around it, so "b" comes ahead of its
    // "p.information", and "|" marks a line break inside a paragraph. HTML has six heading levels,
    // so deeper sections become paragraphs with 2em for each level past the sixth: level 7 gets
    // 2em, level 8 gets 4em, and the text and note of level 8 share its margin.
    const QStringList expected = {
        "meta\tcharset=utf-8",
        "title\tДоговор.tlv",
        "b\tАвтор:",
        "p.information\tАвтор: Иванов И. И.",
        "b\tОрганизация:",
        "p.information\tОрганизация: ООО «Ромашка» & <сыновья>",
        "h1\tДоговор",
        "p\tПервая строка|Вторая строка",
        "i\tПараметр: Фамилия",
        "p.parameter\tПараметр: Фамилия",
        "p.note\t(с новой строки, с табуляцией)",
        "h2\tУровень 2",
        "h3\tУровень 3",
        "h4\tУровень 4",
        "h5\tУровень 5",
        "h6\tУровень 6",
        "p.deep{margin-left: 2em}\tУровень 7",
        "p.deep{margin-left: 4em}\tУровень 8",
        "p{margin-left: 4em}\tзнак [x98] здесь",
        "p.note{margin-left: 4em}\t(выбор: все подразделы)",
    };
    // Everything the page needs is inside it: no script, style sheet, picture or link.
    EXPECT_EQ(Seen(ReadHtml(Export(ExportFormat::Html, "copy.html"))), expected);
}

// Heading levels count from the exported subtree, not from the root of the template.
TEST_F(ExportWritersTest, HtmlOfOneSubtreeStartsAtTheTopLevel) {
    SKIP_WITHOUT_READERS();
    readable::Scope scope;
    scope.wholeTemplate = false;
    scope.subtree = MakeAddress(1, 1);  // "Уровень 2"
    // Leaves the "Автор" and "Организация" paragraphs out, so the first heading follows the title
    // directly.
    scope.withInformation = false;
    const QStringList seen = Seen(ReadHtml(Export(ExportFormat::Html, "part.html", ExportSample(), scope)));
    // Everything moves up one level against the whole page: "Уровень 2" is h1 and "Уровень 7" is
    // still a heading, h6. "Уровень 8" is now the seventh level, one past the last heading, hence
    // 2em instead of 4em.
    const QStringList expected = {"meta\tcharset=utf-8",
                                  "title\tДоговор.tlv",
                                  "h1\tУровень 2",
                                  "h2\tУровень 3",
                                  "h3\tУровень 4",
                                  "h4\tУровень 5",
                                  "h5\tУровень 6",
                                  "h6\tУровень 7",
                                  "p.deep{margin-left: 2em}\tУровень 8",
                                  "p{margin-left: 2em}\tзнак [x98] здесь",
                                  "p.note{margin-left: 2em}\t(выбор: все подразделы)"};
    EXPECT_EQ(seen, expected);
}

TEST_F(ExportWritersTest, OdtContentAsAZipAndXmlReaderSeesIt) {
    SKIP_WITHOUT_READERS();
    SKIP_UNLESS_WRITTEN(ExportFormat::Odt);
    // In ODT the section names are read back as ordinary paragraphs. The first six levels have no
    // margin, then each further level adds 24pt: 24pt for level 7, 48pt for level 8 and for the
    // text and note below it.
    const QStringList expected = {
        "mimetype\tapplication/vnd.oasis.opendocument.text",
        "p\tАвтор: Иванов И. И.",
        "p\tОрганизация: ООО «Ромашка» & <сыновья>",
        "p\tДоговор",
        "p\tПервая строка|Вторая строка",
        "p.i\tПараметр: Фамилия",
        "p\t(с новой строки, с табуляцией)",
        "p\tУровень 2",
        "p\tУровень 3",
        "p\tУровень 4",
        "p\tУровень 5",
        "p\tУровень 6",
        "p{margin-left: 24pt}\tУровень 7",
        "p{margin-left: 48pt}\tУровень 8",
        "p{margin-left: 48pt}\tзнак [x98] здесь",
        "p{margin-left: 48pt}\t(выбор: все подразделы)",
    };
    EXPECT_EQ(Seen(ReadOdt(Export(ExportFormat::Odt, "copy.odt"))), expected);
}

TEST_F(ExportWritersTest, PdfTextAndA4PagesAsPopplerReadsThem) {
    SKIP_WITHOUT_READERS();
    SKIP_UNLESS_WRITTEN(ExportFormat::Pdf);
    const QString path = Export(ExportFormat::Pdf, "copy.pdf");
    // Here the two-line text takes two entries, as the reader gives the page line by line and
    // knows nothing of paragraphs.
    QStringList expected = {
        "Автор: Иванов И. И.", "Организация: ООО «Ромашка» & <сыновья>", "Договор", "Первая строка", "Вторая строка",
        "Параметр: Фамилия",   "(с новой строки, с табуляцией)",
    };
    expected += SampleDeepLines();
    expected.append("1");  // the page number at the foot
    // The empty lines between paragraphs follow the layout's spacing; the text is what counts.
    QStringList seen;
    // Trimming drops the indentation and also a form feed at a page end, which would otherwise
    // cling to a neighbouring line and spoil the comparison.
    for (const QString& line : Seen(ReadPdf(path)))
        if (!line.trimmed().isEmpty()) seen.append(line.trimmed());
    EXPECT_EQ(seen, expected);
    const QString info = PdfInfo(path).out;
    EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();
    // The run of spaces is part of the match: pdfinfo pads its labels to a common column.
    EXPECT_TRUE(info.contains(QStringLiteral("Title:           Договор.tlv"))) << info.toStdString();
}

TEST_F(ExportWritersTest, PdfPagesCarryTheirNumbers) {
    SKIP_WITHOUT_READERS();
    SKIP_UNLESS_WRITTEN(ExportFormat::Pdf);
    Template tmpl;
    tmpl.AddInitialSection();
    ItemList& top = tmpl.MutableLists()[0];
    // Counts from 1 because the initial section already holds place 0; the template ends up with
    // 150 top-level sections.
    for (int i = 1; i < 150; ++i) {
        TemplateItem item;
        item.name = Cp("Раздел ") + std::to_string(i);
        top.push_back(item);
    }
    const QString path = Export(ExportFormat::Pdf, "long.pdf", tmpl);
    const QString info = PdfInfo(path).out;
    // Exactly one digit may stand before the line end, so 3 to 9 pages pass and 12 would not. At
    // least three are needed for the loop below, hence the fatal check.
    ASSERT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages: +[3-9]\\n")))) << info.toStdString();
    for (int page = 1; page <= 3; ++page) {
        // Reads one page at a time; its last line that is not empty has to be the number at the
        // foot.
        QStringList seen = Seen(ReadPdf(path, page, page));
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_EQ(seen.back().trimmed(), QString::number(page));
    }
}

// A copy too long for one text layout goes out in pieces: every item once, in
// order, and the pages numbered on from piece to piece up to the last.
TEST_F(ExportWritersTest, ALongPdfKeepsEveryItemAndNumbersItsPagesThrough) {
    SKIP_WITHOUT_READERS();
    SKIP_UNLESS_WRITTEN(ExportFormat::Pdf);
    constexpr int kItems = 25000;  // parameters: 50,000 paragraphs with their notes
    Template tmpl;
    tmpl.AddInitialSection();
    std::vector<ItemList>& lists = tmpl.MutableLists();
    // A section points to its children by their index in the vector of lists, so the parameters
    // belong in lists[1], which the next statement creates. Lists are reached by index here, since
    // growing the vector may move them and leave an earlier reference to one dangling.
    lists[0][0].childList = 1;
    lists.emplace_back();
    for (int i = 0; i < kItems; ++i) {
        TemplateItem item;
        item.kind = ItemKind::Parameter;
        item.text = "p" + std::to_string(i);
        // Gives each parameter a note paragraph of its own, which doubles the number of
        // paragraphs.
        item.newLine = 1;
        lists[1].push_back(item);
    }
    const QString path = Export(ExportFormat::Pdf, "long.pdf", tmpl);
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("Pages: +(\\d+)\\n")).match(PdfInfo(path).out);
    ASSERT_TRUE(pages.hasMatch());
    const int pageCount = pages.captured(1).toInt();
    QStringList seen;
    int lastNumber = 0;
    for (const QString& line : Seen(ReadPdf(path))) {
        const QString text = line.trimmed();
        // Eleven characters make up "Параметр: p", so "Параметр: p42" leaves "42".
        if (text.startsWith(QStringLiteral("Параметр: p"))) seen.append(text.mid(11));
        bool isNumber = false;
        // The item and note lines carry words, so a line that is a bare number is a page number;
        // the last one seen wins.
        const int number = text.toInt(&isNumber);
        if (isNumber) lastNumber = number;
    }
    // Fatal, because the samples below index into the list up to kItems - 1.
    ASSERT_EQ(seen.size(), kItems);
    // Looks at 26 places, 0 to 24925, rather than at all 25,000. Together with the count and the
    // last item, a lost or repeated stretch shows as a shift in the numbers after it.
    for (int i = 0; i < kItems; i += 997) EXPECT_EQ(seen[i], QString::number(i));
    EXPECT_EQ(seen.back(), QString::number(kItems - 1));
    // Makes sure the copy really was a long one: 50,000 paragraphs would need 100 to a page to fit
    // on 500 pages.
    EXPECT_GT(pageCount, 500);
    // If the numbering began again with a later piece, the last number would be smaller than
    // pdfinfo's page count.
    EXPECT_EQ(lastNumber, pageCount);
}

TEST_F(ExportWritersTest, PlainTextIsUtf8WithTheSystemsLineEnds) {
    // Sections are indented by four spaces for each level below the first, so level 8 starts after
    // 28. A section's own text and note keep its indentation, while a parameter stands one step
    // deeper, as a child does. An empty line comes before each section.
    const std::string expected =
        "Автор: Иванов И. И.\n"
        "Организация: ООО «Ромашка» & <сыновья>\n"
        "\n"
        "Договор\n"
        "Первая строка\n"
        "Вторая строка\n"
        "    Параметр: Фамилия\n"
        "    (с новой строки, с табуляцией)\n"
        "\n"
        "    Уровень 2\n"
        "\n"
        "        Уровень 3\n"
        "\n"
        "            Уровень 4\n"
        "\n"
        "                Уровень 5\n"
        "\n"
        "                    Уровень 6\n"
        "\n"
        "                        Уровень 7\n"
        "\n"
        "                            Уровень 8\n"
        "                            знак [x98] здесь\n"
        "                            (выбор: все подразделы)\n";
    // Opened without QIODevice::Text, so that the line ends reach the comparison as they are on
    // disk.
    QFile file(Export(ExportFormat::Text, "copy.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
#ifdef _WIN32
    EXPECT_EQ(bytes.toStdString(), QByteArray::fromStdString(expected).replace("\n", "\r\n").toStdString());
#else
    EXPECT_EQ(bytes.toStdString(), expected);
#endif
    // Asking for "\r\n" explicitly checks that line end on each system, whatever its own is.
    std::string crlf;
    ASSERT_TRUE(WritePlainText(ExportSample(), {}, StringSink(crlf), "\r\n"));
    EXPECT_EQ(QByteArray::fromStdString(crlf).replace("\r\n", "\n").toStdString(), expected);
    // Needed beside the comparison above, which would not notice a bare "\n": the replacement
    // leaves it as it is. Equal counts mean that each "\n" has its "\r".
    EXPECT_EQ(QByteArray::fromStdString(crlf).count('\n'), QByteArray::fromStdString(crlf).count("\r\n"));
}

#ifndef _WIN32
// Written as Save writes: what is no file is refused at once, a failure leaves
// nothing behind, and an existing file is replaced whole.
TEST_F(ExportWritersTest, WrittenThroughTheSafeReplacement) {
    // A pipe is a telling target: opening one for writing normally waits for a reader, so a writer
    // that did not look first could hang the test.
    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString folder = dir.filePath("folder");
    ASSERT_TRUE(QDir().mkdir(folder));
    for (const ExportFormat format : {ExportFormat::Odt, ExportFormat::Html, ExportFormat::Pdf, ExportFormat::Text}) {
        SCOPED_TRACE(static_cast<int>(format));
        FileError error;
        if (!CanExport(format)) continue;
        EXPECT_FALSE(ExportReadableCopy(ExportSample(), {}, format, {}, fifo.toStdString(), &error));
        EXPECT_EQ(error.code, FileErrc::NotRegularFile);
        EXPECT_FALSE(ExportReadableCopy(ExportSample(), {}, format, {}, folder.toStdString(), &error));
        EXPECT_EQ(error.code, FileErrc::IsDirectory);
    }
    // Root may write into a folder whatever its mode says, so the refusal can be seen only under
    // another user.
    if (::geteuid() != 0) {
        const QString locked = dir.filePath("locked");
        ASSERT_TRUE(QDir().mkdir(locked));
        // Mode 0500 lets the folder be listed and entered, but no file can be created in it.
        ASSERT_EQ(::chmod(locked.toLocal8Bit().constData(), 0500), 0);
        FileError error;
        EXPECT_FALSE(ExportReadableCopy(ExportSample(), {}, ExportFormat::Pdf, {},
                                        (locked + QStringLiteral("/x.pdf")).toStdString(), &error));
        EXPECT_EQ(error.code, FileErrc::AccessDenied);
        // Hidden entries are listed too, so that a leftover whose name starts with a dot would be
        // found.
        EXPECT_TRUE(QDir(locked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        ::chmod(locked.toLocal8Bit().constData(), 0700);
    }
    const QString old = dir.filePath("old.txt");
    {
        // The inner block closes the file, and so flushes it, before the export replaces it.
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old content that is longer than nothing");
    }
    Export(ExportFormat::Text, "old.txt");
    QFile file(old);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("Автор: Иванов"));
    // Counts leftovers by the ".tlv-" in their names, as the other files of this test have to
    // stay.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).filter(".tlv-").size(), 0);
}
#endif

// What a writer tells its progress; stops when told to at the `stopAt`th report.
class RecordedProgress : public ExportProgress {
public:
    // The default of 0 never stops: the number of reports is compared after one was added, so it
    // is at least 1.
    explicit RecordedProgress(std::size_t stopAt = 0) : m_stopAt(stopAt) {}
    // Kept as a list so that a test can see Start was called once, not only with which total.
    void Start(std::size_t items) override { started.push_back(items); }
    std::vector<std::size_t> started;
    std::vector<std::size_t> reports;

protected:
    bool Advanced(std::size_t done) override {
        reports.push_back(done);
        // False asks the writer to stop. The report is recorded first, so with a stopAt of 3 the
        // third report is in the list and is the one that gets false.
        return reports.size() != m_stopAt;
    }

private:
    std::size_t m_stopAt;
};

// 4,500 sections, each with a parameter below it: 9,000 items.
Template SectionsWithParameters() {
    Template tmpl;
    std::vector<ItemList>& lists = tmpl.MutableLists();
    // List 0 holds the sections and lists 1 to 4500 hold one parameter each. Section i points to
    // list i + 1, so the last one, 4499, uses list 4500.
    lists.resize(4501);
    for (std::uint16_t i = 0; i < 4500; ++i) {
        TemplateItem section;
        section.name = Cp("Пункт ") + std::to_string(i);
        section.childList = i + 1;
        lists[0].push_back(section);
        TemplateItem parameter;
        parameter.kind = ItemKind::Parameter;
        parameter.text = Cp("значение ") + std::to_string(i * 3);
        lists[i + 1u].push_back(parameter);
    }
    return tmpl;
}

TEST(ExportProgressCount, ItemsOfTheWholeTemplateOrOneSubtree) {
    // Nine items: "Договор", its parameter and the seven sections from "Уровень 2" to "Уровень 8".
    // Texts, notes and information strings do not count.
    EXPECT_EQ(ItemsInScope(ExportSample(), {}), 9u);
    // The subtree leaves out "Договор" and the parameter; asking for the information strings as
    // well does not change the 7.
    EXPECT_EQ(ItemsInScope(ExportSample(), {false, MakeAddress(1, 1), true}), 7u);
    EXPECT_EQ(ItemsInScope(SectionsWithParameters(), {}), 9000u);
    EXPECT_EQ(ItemsInScope(Template{}, {}), 0u);
}

TEST_F(ExportWritersTest, EachWriterTellsItsProgressAndWritesTheSameCopy) {
    const Template tmpl = SectionsWithParameters();
    for (const ExportFormat format : {ExportFormat::Odt, ExportFormat::Html, ExportFormat::Pdf, ExportFormat::Text}) {
        SCOPED_TRACE(static_cast<int>(format));
        if (!CanExport(format)) continue;
        // The file extension is just the number of the format: the export goes by the format it is
        // given, not by the name.
        const QString plain =
            Export(format, QStringLiteral("plain.") + QString::number(static_cast<int>(format)), tmpl);
        const QString told = dir.filePath(QStringLiteral("told.") + QString::number(static_cast<int>(format)));
        RecordedProgress progress;
        FileError error;
        ASSERT_TRUE(ExportReadableCopy(tmpl, {}, format, QStringLiteral("Договор.tlv"), told.toStdString(), &error,
                                       nullptr, &progress));
        // ODT in two stages: the document built, then Qt's writer, which tells nothing.
        const std::size_t end = format == ExportFormat::Odt ? 18000 : 9000;
        // Start comes once, with the total that the last report then reaches. With 9,000 items the
        // full steps end at 8000, and the fifth report is the end itself: 9000, or 18000 for ODT,
        // whose first stage accounts for half of the total.
        EXPECT_EQ(progress.started, std::vector<std::size_t>{end});
        // Every 2,000 items, and the end when the copy is complete.
        EXPECT_EQ(progress.reports, (std::vector<std::size_t>{2000, 4000, 6000, 8000, end}));
        EXPECT_FALSE(progress.Stopped());
        // HTML and text come out byte for byte the same with and without progress. A PDF holds the
        // time it was made, so two runs may differ; for PDF and ODT only a plausible size is asked
        // for.
        if (format == ExportFormat::Html || format == ExportFormat::Text) {
            QFile a(plain), b(told);
            ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            EXPECT_EQ(a.readAll(), b.readAll());
        } else {
            EXPECT_GT(QFileInfo(told).size(), 1000);
        }
    }
}

// Asked to stop at any report, the last one included, a writer writes
// nothing: the old file stays and no temporary file remains.
TEST_F(ExportWritersTest, AStopWritesNothing) {
    const Template tmpl = SectionsWithParameters();
    // One target serves all formats and stops and is never written afresh between them, so damage
    // done in one round would show in the later ones too.
    const QString target = dir.filePath("old.copy");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("старая копия");
    }
    for (const ExportFormat format : {ExportFormat::Odt, ExportFormat::Html, ExportFormat::Pdf, ExportFormat::Text}) {
        if (!CanExport(format)) continue;
        // A full run makes five reports, so these are the first (2000 items), the middle one
        // (6000) and the last, when the copy is already complete but not yet in place.
        for (const std::size_t stopAt : {1u, 3u, 5u}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(format)) + " at " + std::to_string(stopAt));
            RecordedProgress progress(stopAt);
            FileError error;
            EXPECT_FALSE(ExportReadableCopy(tmpl, {}, format, {}, target.toStdString(), &error, nullptr, &progress));
            EXPECT_EQ(error.code, FileErrc::Abandoned);
            EXPECT_TRUE(progress.Stopped());
            // No report may follow the one that was answered with a stop.
            EXPECT_EQ(progress.reports.size(), stopAt);
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("старая копия"));
            // The exact listing, hidden files included, covers a leftover of whatever name.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.copy"});
        }
    }
}

TEST(ExportFormatTest, ToldByTheLastExtensionInAnyCase) {
    // Only what follows the last dot of the file name counts, so "t.txt.tlv" has no format. A dot
    // in a folder name does not count either, with "/" and "\" both ending a folder, while a name
    // that is nothing but an extension, ".txt", does.
    const std::pair<const char*, std::optional<ExportFormat>> cases[] = {
        {"a.odt", ExportFormat::Odt},    {"A.ODT", ExportFormat::Odt}, {"x/y.HTML", ExportFormat::Html},
        {"p.htm", ExportFormat::Html},   {"d.Pdf", ExportFormat::Pdf}, {"t.txt", ExportFormat::Text},
        {"t.txt.tlv", std::nullopt},     {"noext", std::nullopt},      {"dir.odt/file", std::nullopt},
        {"dir.pdf\\file", std::nullopt}, {"", std::nullopt},           {".txt", ExportFormat::Text},
    };
    for (const auto& [path, format] : cases) EXPECT_EQ(ExportFormatOfPath(path), format) << path;
}

}  // namespace
