#include "app/ProgramArguments.h"

#include "frame/FilePaths.h"

#include <QByteArray>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

QStringList ProgramArguments(int argc, char** argv) {
    QStringList arguments;
#ifdef _WIN32
    // argv holds the ANSI code page's rendering, which loses any character
    // outside it; the wide command line keeps every name as typed.
    (void)argc;
    (void)argv;
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i) arguments << QString::fromWCharArray(wide[i]);
        LocalFree(wide);
    }
#else
    // The bytes of a file name are kept as the file system holds them, UTF-8 or not.
    for (int i = 1; i < argc; ++i) arguments << PathFromNative(QByteArray(argv[i]));
#endif
    return arguments;
}

QtArgv::QtArgv(int argc, char** argv) : m_count(argc > 0 ? 1 : 0) {
    if (argc > 0) m_values.push_back(argv[0]);
    // argv is terminated by a null pointer, as Qt may expect.
    m_values.push_back(nullptr);
}
