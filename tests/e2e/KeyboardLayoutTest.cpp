// The accelerators by the physical key on every keyboard layout: Ctrl+N,
// Ctrl+O and Ctrl+S with a Russian layout alone, with Russian and US in either
// group, and with US alone; the menus' Russian mnemonics on the Russian layout.
// Real key presses on a real X server: xdotool presses the key that carries the
// named symbol in the active layout, as a person's finger does.
#include "EditorSession.h"

#include "model/Template.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

namespace e2e {
namespace {

const QString kTitle = QStringLiteral("Тальвер - создать");

struct Layout {
    const char* name;
    QStringList setxkbmap;  // arguments that set it up
    bool secondGroup;       // switch to the layout's second group after the start
    // The symbols of the physical keys N, O and S in the active group, as
    // xdotool names them.
    const char* n;
    const char* o;
    const char* s;
    const char* fileMnemonic;  // the key that opens "Файл" with Alt; null when the layout has no "Ф"
};

const Layout kLayouts[] = {
    {"ru", {"-layout", "ru"}, false, "Cyrillic_te", "Cyrillic_shcha", "Cyrillic_yeru", "Cyrillic_ef"},
    {"ru,us in the Russian group",
     {"-layout", "ru,us"},
     false,
     "Cyrillic_te",
     "Cyrillic_shcha",
     "Cyrillic_yeru",
     "Cyrillic_ef"},
    {"ru,us in the US group", {"-layout", "ru,us"}, true, "n", "o", "s", nullptr},
    {"us", {"-layout", "us"}, false, "n", "o", "s", nullptr},
};

QString Ctrl(const char* symbol) {
    return QStringLiteral("ctrl+") + QString::fromLatin1(symbol);
}

TEST(KeyboardLayouts, CtrlNOSAndTheMnemonicsWorkOnEveryLayout) {
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        QTemporaryDir work;
        ASSERT_TRUE(work.isValid());
        Template start;
        start.AddInitialSection();
        ASSERT_TRUE(start.Save(QFile::encodeName(work.filePath(QStringLiteral("in.tlv"))).toStdString()));

        EditorSession editor(work.path(), {QStringLiteral("in.tlv")});
        ASSERT_TRUE(editor.WaitForMainWindow(kTitle + QStringLiteral(" in.tlv")));
        // Set while the editor runs: it follows a change of layout as it does
        // when a person switches.
        int exitCode = -1;
        Output(QStringLiteral("setxkbmap"), layout.setxkbmap, &exitCode);
        ASSERT_EQ(exitCode, 0);
        ASSERT_TRUE(Output(QStringLiteral("setxkbmap"), {QStringLiteral("-query")})
                        .contains(QStringLiteral("layout:     ") + layout.setxkbmap.constLast()));
        ASSERT_TRUE(editor.Focus());
        // xdotool presses each key in the group that has its symbol, as a person switches.
        if (layout.secondGroup) {
            ASSERT_TRUE(editor.Keys({QStringLiteral("ISO_Next_Group")}));
        }

        // Ctrl+S: the save dialog, proposing in.tlv in its folder; saved as 42.tlv.
        // The name is replaced by keys that every layout here has (End,
        // Shift+Home, digits): for a symbol the layout lacks, xdotool rewrites
        // the keymap around the press and puts it back, and an editor slowed
        // down by a busy machine reads the key with the keymap already put back.
        ASSERT_TRUE(editor.Keys({Ctrl(layout.s)}));
        const QString saveDialog = editor.WaitForDialog();
        ASSERT_FALSE(saveDialog.isEmpty()) << "Ctrl+S opened no dialog";
        ASSERT_TRUE(editor.Focus(saveDialog));
        ASSERT_TRUE(editor.Keys({QStringLiteral("End"), QStringLiteral("shift+Home")}));
        ASSERT_TRUE(editor.Type(QStringLiteral("42")));
        ASSERT_TRUE(editor.Keys({QStringLiteral("Return")}));
        ASSERT_TRUE(editor.WaitForTitle(kTitle + QStringLiteral(" 42.tlv")));
        EXPECT_TRUE(QFileInfo::exists(work.filePath(QStringLiteral("42.tlv"))));

        // Ctrl+N: a fresh template, nothing to ask about.
        ASSERT_TRUE(editor.Focus());
        ASSERT_TRUE(editor.Keys({Ctrl(layout.n)}));
        EXPECT_TRUE(editor.WaitForTitle(kTitle)) << "Ctrl+N did not start a new template";

        // Ctrl+O: the open dialog; Escape closes it.
        ASSERT_TRUE(editor.Keys({Ctrl(layout.o)}));
        const QString openDialog = editor.WaitForDialog();
        ASSERT_FALSE(openDialog.isEmpty()) << "Ctrl+O opened no dialog";
        ASSERT_TRUE(editor.Focus(openDialog));
        ASSERT_TRUE(editor.Keys({QStringLiteral("Escape")}));
        ASSERT_TRUE(editor.WaitForNoDialog());

        if (layout.fileMnemonic) {
            ASSERT_TRUE(editor.Focus());
            ASSERT_TRUE(editor.Keys({QStringLiteral("alt+") + QString::fromLatin1(layout.fileMnemonic)}));
            EXPECT_TRUE(editor.WaitForPopup()) << "Alt+Ф opened no menu";
            ASSERT_TRUE(editor.Keys({QStringLiteral("Escape")}));
        }
    }
}

}  // namespace
}  // namespace e2e
