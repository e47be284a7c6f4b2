// A character that Windows-1251 cannot hold, typed or pasted into a field of the
// real window: the field keeps what it held, and the status bar names the
// character and says why.
#include "tests/support/FrameView.h"
#include "tests/support/ShellFixture.h"

#include <QClipboard>

namespace {

struct Case {
    const char* how;
    int field;
    QString character;
    bool pasted;
};

class RefusedCharacters : public ShellTest {};

TEST_F(RefusedCharacters, TheStatusBarNamesTheCharacterAndTheFieldKeepsItsText) {
    const Case cases[] = {
        {"typed into the name", IDC_ITEM_NAME, QStringLiteral("✓"), false},
        {"pasted into the name", IDC_ITEM_NAME, QStringLiteral("中"), true},
        {"typed into the text", IDC_ITEM_TEXT, QStringLiteral("😀"), false},
        {"pasted into the text", IDC_ITEM_TEXT, QStringLiteral("Ω"), true},
        {"typed into the author", IDC_AUTHOR, QStringLiteral("ε"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        frame->OnCommand(ID_FILE_NEW);
        QWidget* field = frame->m_wndPropertyBar->Control(c.field);
        FocusEnd(field);
        const QString before = FieldText(*frame, c.field);
        if (c.pasted) {
            QGuiApplication::clipboard()->setText(QStringLiteral("да") + c.character + QStringLiteral("нет"));
            QTest::keyClick(frame->windowHandle(), Qt::Key_V, Qt::ControlModifier);
        } else {
            TypeText(field, c.character);
        }
        EXPECT_EQ(FieldText(*frame, c.field), before);
        EXPECT_EQ(StatusText(*frame),
                  QStringLiteral("Символ «") + c.character + QStringLiteral("» не входит в кодировку Windows-1251"));
        EXPECT_EQ(frame->m_bModified, 0);
    }
}

}  // namespace
