// The spell check through the real window: the underlines under the unknown
// words of the name and the text, the fields' context menu, the user's word
// list and View > Spell check, with the dictionaries of Debian's packages, and
// the window at work while those dictionaries are still being opened.
#include "tests/support/FrameView.h"
#include "tests/support/QtTestSupport.h"
#include "tests/support/ShellFixture.h"

#include "frame/StatusBar.h"
#include "res/resource.h"
#include "spell/SpellField.h"
#include "spell/SpellService.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>

#include <future>

namespace {

using spell::SpellField;
using spell::SpellService;

// The underlined words of `field` as the person reads them.
QStringList FlaggedTexts(QWidget* field, const QString& text) {
    QStringList words;
    const SpellField* spelling = SpellField::Of(field);
    if (!spelling) return {QStringLiteral("<no spell check>")};
    for (const spell::FlaggedWord& w : spelling->Flagged()) words << text.mid(w.start, w.length);
    return words;
}

// Whether a red pixel is drawn inside `rect` of `image`.
bool HasRed(const QImage& image, const QRect& rect) {
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 110 && c.blue() < 110) return true;
        }
    return false;
}

// Holds an opening of the dictionaries back, on its thread, until released or gone.
class OpeningGate {
public:
    ~OpeningGate() { Release(); }
    std::function<void()> Waiter() const {
        return [open = m_opened] { open.wait(); };
    }
    void Release() {
        if (m_released) return;
        m_released = true;
        m_open.set_value();
    }

private:
    std::promise<void> m_open;
    std::shared_future<void> m_opened = m_open.get_future().share();
    bool m_released = false;
};

class SpellTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(WaitForDictionaries());
        QFile::remove(SpellService::UserDictionaryPath());
        name = qobject_cast<QLineEdit*>(frame->m_wndPropertyBar->Control(IDC_ITEM_NAME));
        text = qobject_cast<QPlainTextEdit*>(frame->m_wndPropertyBar->Control(IDC_ITEM_TEXT));
        ASSERT_TRUE(name && text);
    }
    void TearDown() override {
        SpellService::Instance().OpenDictionaries(SpellService::DefaultDictionaryFolders());
        ShellTest::TearDown();
    }
    // Starts the program again while the dictionaries of `folders` are held
    // back from opening by `gate`.
    void StartWhileOpening(const OpeningGate& gate, const QStringList& folders) {
        Stop();
        SpellService::Instance().StartOpening(folders, gate.Waiter());
        Start({});
        name = qobject_cast<QLineEdit*>(frame->m_wndPropertyBar->Control(IDC_ITEM_NAME));
        text = qobject_cast<QPlainTextEdit*>(frame->m_wndPropertyBar->Control(IDC_ITEM_TEXT));
        ASSERT_TRUE(name && text);
    }
    // Replaces the name by `typed`, key by key.
    void TypeName(const QString& typed) {
        name->setFocus();
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Delete);
        TypeText(name, typed);
        ASSERT_EQ(name->text(), typed);
    }
    void TypeInText(const QString& typed) {
        text->setFocus();
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(text, Qt::Key_Delete);
        TypeText(text, typed);
    }
    // Right-clicks `target` at `at`, lets `act` look at the menu that opens and
    // returns the menu's entries as the person reads them.
    QStringList RightClick(QWidget* target, QPoint at, const std::function<void(QMenu*)>& act = {}) {
        QStringList entries;
        WhenShown shown(WhenShown::Kind::Popup, [&](QWidget* popup) {
            auto* menu = qobject_cast<QMenu*>(popup);
            if (!menu) return;
            for (QAction* a : menu->actions()) entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
            if (act) act(menu);
        });
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &click);
        EXPECT_TRUE(shown.Seen());
        return entries;
    }
    // Where the person clicks to reach the letter at `position` of the name.
    QPoint NameLetter(int position) {
        name->setCursorPosition(position);
        return name->inputMethodQuery(Qt::ImCursorRectangle).toRect().center() + QPoint(2, 0);
    }
    static void Choose(QMenu* menu, const QString& entry) {
        for (QAction* a : menu->actions())
            if (a->text() == entry) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return;
            }
        ADD_FAILURE() << "no entry " << entry.toStdString();
    }

    QLineEdit* name = nullptr;
    QPlainTextEdit* text = nullptr;
};

TEST_F(SpellTest, UnknownWordsOfTheNameAreUnderlinedUnderTheirLetters) {
    const QString typed = QStringLiteral("Догвор на contrakt PDF {клиентт} п1 поставки");
    TypeName(typed);
    EXPECT_EQ(FlaggedTexts(name, typed), (QStringList{"Догвор", "contrakt"}));
    const QList<spell::FlaggedWord> flagged = SpellField::Of(name)->Flagged();
    const QList<QRect> lines = SpellField::Of(name)->Underlines();
    ASSERT_EQ(lines.size(), flagged.size());
    name->setCursorPosition(0);
    const QImage shown = name->grab().toImage();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The line lies under the word's letters, below its text, and is drawn red.
        const int under = name->cursorPositionAt(lines[i].center());
        EXPECT_GE(under, flagged[i].start) << i;
        EXPECT_LE(under, flagged[i].start + flagged[i].length) << i;
        EXPECT_GT(lines[i].top(), name->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().y());
        EXPECT_TRUE(HasRed(shown, lines[i])) << i;
    }
    // Nothing red outside the lines: the known words have none.
    const int knownStart = qRound(static_cast<double>(typed.indexOf(QStringLiteral("поставки"))));
    name->setCursorPosition(knownStart);
    const int x = name->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    EXPECT_FALSE(HasRed(shown, QRect(x + 2, lines[0].top() - 1, name->width() - x - 6, 5)));

    // Mended by typing, the word loses its line.
    name->setCursorPosition(3);
    TypeText(name, QStringLiteral("о"));
    EXPECT_EQ(name->text(), QStringLiteral("Договор на contrakt PDF {клиентт} п1 поставки"));
    EXPECT_EQ(FlaggedTexts(name, name->text()), QStringList{"contrakt"});
}

TEST_F(SpellTest, TheTextIsCheckedLineByLineAsItIsTyped) {
    TypeInText(QStringLiteral("Первая строкка\nвторая %ИМЯЯ% строка\nthird linne"));
    const QString shown = text->toPlainText();
    EXPECT_EQ(FlaggedTexts(text, shown), (QStringList{"строкка", "linne"}));
    // The underlines are the editor's own wavy red ones.
    for (const QTextEdit::ExtraSelection& s : text->extraSelections()) {
        EXPECT_EQ(s.format.underlineStyle(), QTextCharFormat::WaveUnderline);
        EXPECT_EQ(s.format.underlineColor(), QColor(Qt::red));
    }
    // An edit of the first line moves the words after it and keeps their lines.
    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
    TypeText(text, QStringLiteral("Ошибкаа "));
    const QString edited = text->toPlainText();
    EXPECT_EQ(FlaggedTexts(text, edited), (QStringList{"Ошибкаа", "строкка", "linne"}));
    // What was typed is what the template holds.
    EXPECT_EQ(frame->GetTemplate().ItemAt(0)->text,
              Cp("Ошибкаа Первая строкка\r\nвторая %ИМЯЯ% строка\r\nthird linne"));
}

// Each item shown replaces the whole text (the document is cleared and filled
// again), and its words are the ones underlined, however often it is switched.
TEST_F(SpellTest, TheTextOfEveryItemShownIsCheckedAfresh) {
    TypeInText(QStringLiteral("первыйй\nраздел"));
    frame->m_pTree->setFocus();
    QTest::keyClick(frame->m_pTree, Qt::Key_F2);
    text = qobject_cast<QPlainTextEdit*>(frame->m_wndPropertyBar->Control(IDC_ITEM_TEXT));
    ASSERT_TRUE(FlaggedTexts(text, text->toPlainText()).isEmpty()) << "a new section has no text";
    TypeInText(QStringLiteral("второйй раздел\nещё строкаа"));
    for (int round = 0; round < 4; ++round) {
        frame->m_pTree->setFocus();
        QTest::keyClick(frame->m_pTree, round % 2 == 0 ? Qt::Key_Up : Qt::Key_Down);
        text = qobject_cast<QPlainTextEdit*>(frame->m_wndPropertyBar->Control(IDC_ITEM_TEXT));
        const QStringList expected = round % 2 == 0 ? QStringList{"первыйй"} : QStringList{"второйй", "строкаа"};
        EXPECT_EQ(FlaggedTexts(text, text->toPlainText()), expected) << round;
        QApplication::processEvents();  // painted with its lines
    }
    text->setFocus();
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    TypeText(text, QStringLiteral(" ошибкаа"));
    EXPECT_EQ(FlaggedTexts(text, text->toPlainText()), (QStringList{"второйй", "строкаа", "ошибкаа"}));
}

TEST_F(SpellTest, ASuggestionFromTheMenuReplacesTheWordAsOneUndoStep) {
    TypeName(QStringLiteral("Догвор поставки"));
    const ByteString before(frame->GetTemplate().ItemAt(0)->name);
    const QStringList entries = RightClick(name, NameLetter(2), [](QMenu* menu) { Choose(menu, "Договор"); });
    ASSERT_GE(entries.size(), 5);
    const qsizetype add = entries.indexOf(QStringLiteral("Добавить в словарь"));
    ASSERT_GE(add, 2) << entries.join('|').toStdString();
    EXPECT_LE(add, SpellService::kSuggestionLimit + 1);
    EXPECT_TRUE(entries.mid(0, add - 1).contains(QStringLiteral("Договор"))) << entries.join('|').toStdString();
    EXPECT_EQ(entries[add - 1], QStringLiteral("-"));
    EXPECT_EQ(entries[add + 1], QStringLiteral("Пропустить"));
    EXPECT_EQ(entries[add + 2], QStringLiteral("-"));
    // The field's own entries follow, the template's undo among them.
    EXPECT_TRUE(entries.mid(add + 3).contains(QStringLiteral("&Отменить действие"))) << entries.join('|').toStdString();

    EXPECT_EQ(name->text(), QStringLiteral("Договор поставки"));
    EXPECT_EQ(frame->GetTemplate().ItemAt(0)->name, Cp("Договор поставки"));
    EXPECT_TRUE(FlaggedTexts(name, name->text()).isEmpty());
    QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(frame->GetTemplate().ItemAt(0)->name, before);
    EXPECT_EQ(name->text(), QStringLiteral("Догвор поставки"));
}

TEST_F(SpellTest, AKnownWordGetsTheFieldsOwnMenuOnly) {
    TypeName(QStringLiteral("Догвор поставки"));
    const QStringList entries = RightClick(name, NameLetter(10));
    EXPECT_FALSE(entries.contains(QStringLiteral("Добавить в словарь")));
    EXPECT_FALSE(entries.contains(QStringLiteral("Пропустить")));
    EXPECT_FALSE(entries.isEmpty());
}

TEST_F(SpellTest, AddToDictionaryKeepsTheWordForTheNextStartAndSkipOnlyForThisOne) {
    TypeName(QStringLiteral("Тальверский Квазипункт"));
    TypeInText(QStringLiteral("тальверский квазипункт"));
    ASSERT_EQ(FlaggedTexts(name, name->text()), (QStringList{"Тальверский", "Квазипункт"}));
    RightClick(name, NameLetter(3), [](QMenu* menu) { Choose(menu, "Добавить в словарь"); });
    // Every field forgets the word's line at once.
    EXPECT_EQ(FlaggedTexts(name, name->text()), QStringList{"Квазипункт"});
    EXPECT_EQ(FlaggedTexts(text, text->toPlainText()), QStringList{"квазипункт"});
    RightClick(name, NameLetter(14), [](QMenu* menu) { Choose(menu, "Пропустить"); });
    EXPECT_TRUE(FlaggedTexts(name, name->text()).isEmpty());
    EXPECT_TRUE(FlaggedTexts(text, text->toPlainText()).isEmpty());

    QFile list(SpellService::UserDictionaryPath());
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(list.readAll()), QStringLiteral("Тальверский\n"));

    // The next start reads the list again; the skipped word is unknown again.
    Stop();
    ASSERT_TRUE(SpellService::Instance().OpenDictionaries(SpellService::DefaultDictionaryFolders()));
    Start({});
    name = qobject_cast<QLineEdit*>(frame->m_wndPropertyBar->Control(IDC_ITEM_NAME));
    TypeName(QStringLiteral("Тальверский Квазипункт"));
    EXPECT_EQ(FlaggedTexts(name, name->text()), QStringList{"Квазипункт"});
}

TEST_F(SpellTest, AWordListThatCannotBeWrittenIsSaidSoAndTheWordIsSkippedAllTheSame) {
    // A folder where the list should be: nothing can be written in its place.
    ASSERT_TRUE(QDir().mkpath(SpellService::UserDictionaryPath()));
    TypeName(QStringLiteral("Квазипункт"));
    RightClick(name, NameLetter(3), [](QMenu* menu) { Choose(menu, "Добавить в словарь"); });
    EXPECT_TRUE(frame->m_wndStatusBar->Note().startsWith(QStringLiteral("Не удалось сохранить словарь пользователя: ")))
        << frame->m_wndStatusBar->Note().toStdString();
    EXPECT_TRUE(FlaggedTexts(name, name->text()).isEmpty());
    EXPECT_TRUE(QFileInfo(SpellService::UserDictionaryPath()).isDir());
    ASSERT_TRUE(QDir(SpellService::UserDictionaryPath()).removeRecursively());
}

TEST_F(SpellTest, TheViewEntrySwitchesCheckingAndTheProfileKeepsIt) {
    QAction* entry = frame->CommandAction(ID_VIEW_SPELL_CHECK);
    ASSERT_TRUE(entry->isCheckable());
    EXPECT_TRUE(entry->isChecked()) << "on in a new profile";
    EXPECT_EQ(entry->statusTip(),
              QStringLiteral("Подчёркивать незнакомые слова в имени и тексте и предлагать исправления"));
    TypeName(QStringLiteral("Догвор"));
    ASSERT_EQ(FlaggedTexts(name, name->text()), QStringList{"Догвор"});

    ChooseFromMenu(3, QStringLiteral("&Вид"), ID_VIEW_SPELL_CHECK);
    EXPECT_FALSE(entry->isChecked());
    EXPECT_TRUE(FlaggedTexts(name, name->text()).isEmpty());
    EXPECT_TRUE(SpellField::Of(name)->Underlines().isEmpty());
    EXPECT_EQ(Profile()->value(QStringLiteral("Settings/Spell Check")).toBool(), false);

    Stop();
    Start({});
    name = qobject_cast<QLineEdit*>(frame->m_wndPropertyBar->Control(IDC_ITEM_NAME));
    entry = frame->CommandAction(ID_VIEW_SPELL_CHECK);
    EXPECT_FALSE(entry->isChecked()) << "off as the profile keeps it";
    TypeName(QStringLiteral("Догвор"));
    EXPECT_TRUE(FlaggedTexts(name, name->text()).isEmpty());

    ChooseFromMenu(3, QStringLiteral("&Вид"), ID_VIEW_SPELL_CHECK);
    EXPECT_TRUE(entry->isChecked());
    EXPECT_EQ(FlaggedTexts(name, name->text()), QStringList{"Догвор"});
    EXPECT_EQ(Profile()->value(QStringLiteral("Settings/Spell Check")).toBool(), true);
}

TEST_F(SpellTest, WithoutDictionariesTheEditorWorksUncheckedAndSaysWhy) {
    const QTemporaryDir empty;
    Stop();
    EXPECT_FALSE(SpellService::Instance().OpenDictionaries({empty.path()}));
    Start({});
    name = qobject_cast<QLineEdit*>(frame->m_wndPropertyBar->Control(IDC_ITEM_NAME));
    QAction* entry = frame->CommandAction(ID_VIEW_SPELL_CHECK);
    const QString note = QStringLiteral("Словари проверки орфографии не найдены: проверка орфографии отключена");
    EXPECT_EQ(frame->m_wndStatusBar->Note(), note);
    EXPECT_FALSE(entry->isChecked());
    TypeName(QStringLiteral("Догвор"));
    EXPECT_EQ(frame->GetTemplate().ItemAt(0)->name, Cp("Догвор"));
    EXPECT_TRUE(FlaggedTexts(name, name->text()).isEmpty());
    // Asked to check, it says why it cannot, and the profile keeps the wish.
    ChooseFromMenu(3, QStringLiteral("&Вид"), ID_VIEW_SPELL_CHECK);
    EXPECT_FALSE(entry->isChecked());
    EXPECT_EQ(frame->m_wndStatusBar->Note(), note);
}

// The window is at work before the dictionaries are open: what is typed
// then is underlined, and painted so, as soon as they are.
TEST_F(SpellTest, WordsTypedWhileTheDictionariesOpenAreUnderlinedOnceTheyAre) {
    OpeningGate gate;
    StartWhileOpening(gate, SpellService::DefaultDictionaryFolders());
    SpellService& service = SpellService::Instance();
    ASSERT_TRUE(service.IsOpening());
    TypeName(QStringLiteral("Догвор поставки"));
    TypeInText(QStringLiteral("Первая строкка\nвторая"));
    EXPECT_EQ(frame->GetTemplate().ItemAt(0)->name, Cp("Догвор поставки"));
    EXPECT_TRUE(FlaggedTexts(name, name->text()).isEmpty());
    EXPECT_TRUE(FlaggedTexts(text, text->toPlainText()).isEmpty());
    // Checking is on all the same, and nothing says the dictionaries are missing.
    EXPECT_TRUE(frame->CommandAction(ID_VIEW_SPELL_CHECK)->isChecked());
    EXPECT_EQ(frame->m_wndStatusBar->Note(), QString());

    QSignalSpy opened(&service, &SpellService::Opened);
    gate.Release();
    ASSERT_TRUE(opened.wait(60000));
    EXPECT_EQ(FlaggedTexts(name, name->text()), QStringList{"Догвор"});
    EXPECT_EQ(FlaggedTexts(text, text->toPlainText()), QStringList{"строкка"});
    name->setCursorPosition(0);
    const QList<QRect> lines = SpellField::Of(name)->Underlines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(HasRed(name->grab().toImage(), lines[0]));
    EXPECT_TRUE(frame->CommandAction(ID_VIEW_SPELL_CHECK)->isChecked());
    EXPECT_EQ(frame->m_wndStatusBar->Note(), QString());
}

// Missing dictionaries are found out after the window is shown: the note and
// the View entry then say so, as they say it at once when the opening is over first.
TEST_F(SpellTest, DictionariesFoundMissingAfterTheStartAreSaidToBeMissing) {
    const QTemporaryDir empty;
    OpeningGate gate;
    StartWhileOpening(gate, {empty.path()});
    QAction* entry = frame->CommandAction(ID_VIEW_SPELL_CHECK);
    EXPECT_TRUE(entry->isChecked());
    QSignalSpy opened(&SpellService::Instance(), &SpellService::Opened);
    gate.Release();
    ASSERT_TRUE(opened.wait(60000));
    EXPECT_EQ(frame->m_wndStatusBar->Note(),
              QStringLiteral("Словари проверки орфографии не найдены: проверка орфографии отключена"));
    EXPECT_FALSE(entry->isChecked());
    TypeName(QStringLiteral("Догвор"));
    EXPECT_EQ(frame->GetTemplate().ItemAt(0)->name, Cp("Догвор"));
    EXPECT_TRUE(FlaggedTexts(name, name->text()).isEmpty());
}

// The window closed while the dictionaries open: it goes at once, the
// opening ends on its own, and the next window has them.
TEST_F(SpellTest, ClosingTheWindowWhileTheDictionariesOpenIsClean) {
    {
        OpeningGate gate;
        StartWhileOpening(gate, SpellService::DefaultDictionaryFolders());
        TypeName(QStringLiteral("Догвор"));
        services.answers.push_back(FrameServices::Answer::No);
        EXPECT_TRUE(frame->close());
        Stop();
        SpellService& service = SpellService::Instance();
        EXPECT_TRUE(service.IsOpening());
        QSignalSpy opened(&service, &SpellService::Opened);
        gate.Release();
        ASSERT_TRUE(opened.wait(60000));
        EXPECT_TRUE(service.HasDictionaries());
    }
    Start({});
    name = qobject_cast<QLineEdit*>(frame->m_wndPropertyBar->Control(IDC_ITEM_NAME));
    TypeName(QStringLiteral("Догвор"));
    EXPECT_EQ(FlaggedTexts(name, name->text()), QStringList{"Догвор"});
}

}  // namespace

namespace {

// The program ends while its dictionaries open: the application object
// deletes the service, which waits for the opening's thread, and what that
// thread had posted to it comes to nothing.
TEST(SpellServiceAtExit, GoesCleanlyWhileItsDictionariesOpen) {
    QPointer<SpellService> service = &SpellService::Instance();
    {
        OpeningGate gate;
        service->StartOpening(SpellService::DefaultDictionaryFolders(), gate.Waiter());
        gate.Release();
        // Under way now, most likely in the middle of Hunspell reading its files.
        delete service.data();
    }
    EXPECT_TRUE(service.isNull());
    QCoreApplication::processEvents();
    // The next service is a new one, and opens its own.
    ASSERT_TRUE(WaitForDictionaries());
    EXPECT_TRUE(SpellService::Instance().HasDictionaries());
}

// A field of another window (the large text editor) takes the check with one
// call and shows the spelling entries in its own standard menu.
TEST(SpellFieldOfAnyWindow, OneCallGivesAFieldTheLinesAndTheMenu) {
    QDialog dialog;
    auto* editor = new QPlainTextEdit(&dialog);
    editor->resize(400, 200);
    spell::SpellField* spelling = spell::SpellField::Attach(editor);
    ASSERT_TRUE(WaitForDictionaries());
    ASSERT_EQ(spell::SpellField::Of(editor), spelling);
    ASSERT_EQ(spell::SpellField::Of(editor->viewport()), spelling);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    editor->setFocus();
    TypeText(editor, QStringLiteral("Срок\nпоставкии"));
    ASSERT_EQ(spelling->Flagged(), (QList<spell::FlaggedWord>{{5, 9}}));

    QTextCursor at(editor->document());
    at.setPosition(7);
    const QPoint click = editor->cursorRect(at).center();
    QStringList entries;
    WhenShown shown(WhenShown::Kind::Popup, [&entries](QWidget* popup) {
        auto* menu = qobject_cast<QMenu*>(popup);
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions()) entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("поставки")) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return;
            }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, click, editor->viewport()->mapToGlobal(click));
    QApplication::sendEvent(editor->viewport(), &event);
    ASSERT_TRUE(shown.Seen());
    EXPECT_TRUE(entries.contains(QStringLiteral("Добавить в словарь"))) << entries.join('|').toStdString();
    EXPECT_TRUE(entries.contains(QStringLiteral("Пропустить")));
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Срок\nпоставки"));
    EXPECT_TRUE(spelling->Flagged().isEmpty());
    // The editor's own undo takes the replacement back.
    editor->undo();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Срок\nпоставкии"));
    EXPECT_EQ(spelling->Flagged(), (QList<spell::FlaggedWord>{{5, 9}}));
}

}  // namespace
