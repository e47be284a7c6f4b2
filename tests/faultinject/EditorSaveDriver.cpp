// The editor's Open and Save as one run of a program, for the fault loop: the
// application starts as the program starts, opens the file named on the
// command line, gets a new section (F2) and is saved under the same name
// (Ctrl+S, the save dialog answered by the seam). With a second name it is
// exported there as text instead (Файл > Экспорт..., the dialog answered by the
// seam). It prints the status line and ends with what a person would have seen:
//   0 saved, 3 saved with a note of what was not carried over,
//   1 the save failed, 4 the file did not open, 5 anything else.
#include "export/ExportFormat.h"
#include "frame/FilePaths.h"
#include "res/resource.h"
#include "tests/support/FrameView.h"
#include "tests/support/ShellFixture.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <cstdio>

namespace {

// Файл > Экспорт... clicked in the open menu, as a person chooses it.
bool ChooseExport(CMainFrame& frame) {
    QMenu* menu = frame.menuBar()->actions().at(0)->menu();
    frame.menuBar()->setActiveAction(menu->menuAction());
    if (!QTest::qWaitForWindowExposed(menu)) return false;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(frame.CommandAction(ID_FILE_EXPORT)).center());
    return !menu->isVisible();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) return 5;
    QApplication qapp(argc, argv);
    const QString path = QFile::decodeName(argv[1]);
    FakeServices services;
    services.savePaths.push_back(path);
    const bool exporting = argc == 3;
    if (exporting) services.exportChoices.push_back({QFile::decodeName(argv[2]), ExportFormat::Text, false});
    CCreatorApp app(services);
    if (!app.InitInstance({path})) return 5;
    CMainFrame* frame = app.GetMainWnd();
    frame->activateWindow();
    if (!QTest::qWaitForWindowActive(frame)) return 5;
    int outcome = 5;
    if (frame->m_strFileName != FileNameOfPath(path)) {
        outcome = 4;
    } else if (exporting) {
        const QString note = ChooseExport(*frame) ? StatusText(*frame) : QString();
        outcome = note == QStringLiteral("Готово")                               ? 0
                  : note.startsWith(QStringLiteral("Не удалось сохранить файл")) ? 1
                  : note.contains(QStringLiteral("сохранён, но без"))            ? 3
                                                                                 : 5;
    } else {
        QTest::keyClick(frame, Qt::Key_F2);
        QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier);
        const QString note = StatusText(*frame);
        if (frame->m_bModified != 0)
            outcome = note.startsWith(QStringLiteral("Не удалось сохранить файл")) ? 1 : 5;
        else
            outcome = note == QStringLiteral("Готово") ? 0 : note.contains(QStringLiteral("сохранён, но без")) ? 3 : 5;
    }
    std::printf("%s\n", StatusText(*frame).toUtf8().constData());
    frame->m_bModified = 0;  // no question at the end
    app.ExitInstance();
    return outcome;
}
