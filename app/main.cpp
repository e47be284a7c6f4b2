#include "app/CreatorApp.h"
#include "frame/FrameServices.h"
#include "res/Strings.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // Answered before any window system is needed.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s\n", res::VersionText().toUtf8().constData());
            return 0;
        }

    QApplication app(argc, argv);
    DesktopFrameServices services;
    CCreatorApp theApp(services);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    if (!theApp.InitInstance(arguments)) return 0;
    const int result = QApplication::exec();
    theApp.ExitInstance();
    return result;
}
