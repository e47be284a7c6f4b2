// A long export or print through the real window: the progress dialog it
// shows, its "Отмена" that leaves the old file as it was, and a window that
// takes no input and refuses to close while the writer runs.
#include "ExportTestSupport.h"
#include "export/RichWriters.h"
#include "tests/support/Cp1251Text.h"
#include "tests/support/ShellFixture.h"

#include "frame/StatusBar.h"
#include "res/resource.h"
#include "tree/TemplateTree.h"

#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>

#include <array>

namespace {

constexpr std::size_t kItems = 12000;  // six reports of progress, the first shows the dialog

// A template of `kItems` sections, each with a text of its own.
Template LongTemplate() {
    Template tmpl;
    tmpl.author = Cp("Петров П. П.");
    std::vector<ItemList>& lists = tmpl.MutableLists();
    lists.resize(1);
    for (std::size_t i = 0; i < kItems; ++i) {
        TemplateItem item;
        item.name = Cp("Раздел ") + std::to_string(i);
        item.text = Cp("Текст раздела ") + std::to_string(i * 7);
        lists[0].push_back(item);
    }
    return tmpl;
}

// Watches for the progress dialog of an export and, once it is shown, has
// `act` run on it at the first moment the writer lets events through again.
class ProgressWatch : public QObject {
public:
    explicit ProgressWatch(std::function<void(QProgressDialog*)> act = {}) : m_act(std::move(act)) {
        qApp->installEventFilter(this);
    }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }

    int shown = 0;
    bool acted = false;
    QString title, label, button;
    Qt::WindowModality modality = Qt::NonModal;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<QProgressDialog*>(watched);
        if (event->type() != QEvent::Show || dialog == nullptr) return false;
        ++shown;
        title = dialog->windowTitle();
        label = dialog->labelText();
        modality = dialog->windowModality();
        if (const auto* cancel = dialog->findChild<QPushButton*>()) button = cancel->text();
        if (m_act)
            QMetaObject::invokeMethod(
                this,
                [this, target = QPointer<QProgressDialog>(dialog)] {
                    if (!target) return;
                    acted = true;
                    m_act(target);
                },
                Qt::QueuedConnection);
        return false;
    }

private:
    std::function<void(QProgressDialog*)> m_act;
};

void ClickCancel(QProgressDialog* dialog) {
    auto* cancel = dialog->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
}

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ExportProgressTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(LongTemplate().Save(ModelPath(Path("Длинный.tlv"))));
        services.openPaths.push_back(Path("Длинный.tlv"));
        ChooseFromMenu(0, QStringLiteral("&Файл"), ID_FILE_OPEN);
        ASSERT_EQ(frame->GetTemplate().ItemCount(0), kItems);
        // Every export shows its dialog, however fast it is.
        services.progressMinimumDuration = 0;
    }
    void Export(const QString& name, ExportFormat format) {
        services.exportChoices.push_back({Path(name), format, false});
        ChooseFromMenu(0, QStringLiteral("&Файл"), ID_FILE_EXPORT);
    }
    QString Note() const { return frame->m_wndStatusBar->MessageText(); }
};

struct FormatCase {
    ExportFormat format;
    const char* name;
};
constexpr std::array<FormatCase, 4> kFormats = {{
    {ExportFormat::Html, "copy.html"},
    {ExportFormat::Text, "copy.txt"},
    {ExportFormat::Odt, "copy.odt"},
    {ExportFormat::Pdf, "copy.pdf"},
}};

TEST_F(ExportProgressTest, CancelLeavesTheOldFileAndNoTemporary) {
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.name);
        if (!CanExport(c.format)) continue;
        const QString target = Path(QString::fromLatin1(c.name));
        const QByteArray old = QByteArrayLiteral("старая копия\n");
        {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(old), old.size());
        }
        const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        ProgressWatch watch(ClickCancel);
        Export(QString::fromLatin1(c.name), c.format);
        EXPECT_EQ(watch.shown, 1);
        EXPECT_TRUE(watch.acted);
        EXPECT_EQ(watch.title, QStringLiteral("Экспорт"));
        EXPECT_EQ(watch.label, QStringLiteral("Экспорт…"));
        EXPECT_EQ(watch.button, QStringLiteral("Отмена"));
        EXPECT_EQ(watch.modality, Qt::WindowModal);
        EXPECT_EQ(Bytes(target), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), before);
        EXPECT_EQ(Note(), QStringLiteral("Экспорт отменён"));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// While the writer runs, the window's keys (a new section, a deletion) and
// its closing reach nothing; the export then ends as it would have.
TEST_F(ExportProgressTest, TheWindowTakesNoInputAndStaysOpenWhileItRuns) {
    CTemplateTree* tree = frame->m_pTree;
    tree->setFocus();
    const TreeItem selected = tree->GetSelectedItem();
    ASSERT_TRUE(selected);
    const Template before = frame->GetTemplate();
    bool closed = true;
    ProgressWatch watch([&](QProgressDialog*) {
        for (Qt::Key key : {Qt::Key_F2, Qt::Key_Delete, Qt::Key_Insert, Qt::Key_X})
            QTest::keyClick(frame->windowHandle(), key);
        QTest::keyClick(frame->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        closed = frame->close();
    });
    Export(QStringLiteral("copy.html"), ExportFormat::Html);
    ASSERT_TRUE(watch.acted);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->m_bModified, 0);
    EXPECT_TRUE(frame->GetTemplate() == before);
    EXPECT_EQ(tree->GetSelectedItem(), selected);
    EXPECT_EQ(Note(), QStringLiteral("Готово"));
    QFile file(Path("copy.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().endsWith("</html>\n"));
    // Once it is written, the window closes again.
    EXPECT_TRUE(frame->close());
}

// An export that shows its dialog writes the same copy as one without it:
// the same bytes for HTML and text, the same as their readers see them for
// ODT and PDF (whose files carry the moment they were written).
TEST_F(ExportProgressTest, ACompletedExportIsTheSameCopy) {
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.name);
        if (!CanExport(c.format)) continue;
        const QString name = QString::fromLatin1(c.name);
        ProgressWatch watch;
        Export(name, c.format);
        EXPECT_EQ(watch.shown, 1);
        EXPECT_EQ(Note(), QStringLiteral("Готово"));
        const QString plain = Path(QStringLiteral("plain-") + name);
        FileError error;
        ASSERT_TRUE(
            ExportReadableCopy(LongTemplate(), {}, c.format, QStringLiteral("Длинный.tlv"), ModelPath(plain), &error));
        if (c.format == ExportFormat::Html || c.format == ExportFormat::Text) {
            EXPECT_TRUE(
                Bytes(Path(name))
                    .contains(c.format == ExportFormat::Html ? "<h1>Раздел 11999</h1>" : "Текст раздела 83993"));
            EXPECT_EQ(Bytes(Path(name)), Bytes(plain));
        }
#ifndef _WIN32
        const auto read = [&c](const QString& path) {
            switch (c.format) {
            case ExportFormat::Html: return ReadHtml(path);
            case ExportFormat::Odt: return ReadOdt(path);
            case ExportFormat::Pdf: return ReadPdf(path);
            case ExportFormat::Text: break;
            }
            return ReaderRun{true, 0, QString::fromUtf8(Bytes(path))};
        };
        const ReaderRun exported = read(Path(name));
        ASSERT_EQ(exported.exitCode, 0);
        EXPECT_TRUE(exported.out.contains(QStringLiteral("Раздел 11999")));
        EXPECT_EQ(exported.out, read(plain).out);
#endif
    }
}

#ifdef TALVER_PRINT
TEST_F(ExportProgressTest, ACancelledPrintStopsAndSaysSo) {
    services.printTo = Path("printed.pdf");
    ProgressWatch watch(ClickCancel);
    ChooseFromMenu(0, QStringLiteral("&Файл"), ID_FILE_PRINT);
    ASSERT_TRUE(watch.acted);
    EXPECT_EQ(watch.title, QStringLiteral("Печать"));
    EXPECT_EQ(watch.label, QStringLiteral("Печать…"));
    EXPECT_EQ(Note(), QStringLiteral("Печать отменена"));
    // Nothing of the sections was sent: the first pages are laid out only later.
#ifndef _WIN32
    if (QFileInfo::exists(Path("printed.pdf"))) {
        EXPECT_FALSE(ReadPdf(Path("printed.pdf")).out.contains(QStringLiteral("Раздел 0")));
    }
#endif
}
#endif

}  // namespace
