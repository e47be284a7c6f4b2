#include "app/CreatorApp.h"
#include "app/ProgramArguments.h"
#include "app/StartupProbe.h"
#include "frame/FrameServices.h"
#include "frame/TemplateReading.h"
#include "res/Strings.h"
#include "spell/SpellService.h"

#include <QApplication>

#include <cstdio>
#include <memory>

namespace {

void Say(const char* line) {
    std::fprintf(stderr, "%s\n", line);
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
    const QStringList arguments = ProgramArguments(argc, argv);
    // Answered before any window system is needed.
    if (arguments.contains(QStringLiteral("--help"))) {
        std::printf("%s\n", res::UsageText().toUtf8().constData());
        return 0;
    }
    if (arguments.contains(QStringLiteral("--version"))) {
        std::printf("%s\n", res::VersionText().toUtf8().constData());
        return 0;
    }

    // Qt's own options stay out of reach of QApplication: they are ordinary
    // switches of ours, and their "values" are file names. The platform still
    // comes from QT_QPA_PLATFORM.
    std::unique_ptr<TemplatePreload> preload = CCreatorApp::PreloadCommandLineFile(arguments);
    QtArgv qtArgv(argc, argv);
    QApplication app(qtArgv.Count(), qtArgv.Values());
    DesktopFrameServices services;
    CCreatorApp theApp(services);
    theApp.UsePreload(std::move(preload));
    // For bench/startup.py: one line when the tree has been painted first, one
    // when the dictionaries are open too.
    std::unique_ptr<StartupProbe> probe;
    if (!qEnvironmentVariableIsEmpty(StartupProbe::kEnvironment))
        probe = std::make_unique<StartupProbe>([](CTemplateTree&) {
            Say(StartupProbe::kLine);
            spell::SpellService& spelling = spell::SpellService::Instance();
            if (!spelling.IsOpening())
                Say(StartupProbe::kSpellLine);
            else
                QObject::connect(
                    &spelling, &spell::SpellService::Opened, &spelling, [] { Say(StartupProbe::kSpellLine); },
                    Qt::SingleShotConnection);
        });
    return theApp.Run(arguments);
}
