// The command line as the start-up reads it: the first argument that is not a
// switch names the file to open; a print, DDE or registration switch asks for
// another shell action, and then nothing is opened; other switches are ignored
// and take no value (Qt's "-style" and "-title" included: the argument after
// them is the file name).
#pragma once

#include <QString>
#include <QStringList>

struct CCommandLineInfo {
    enum ShellCommand { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister };

    ShellCommand m_nShellCommand = FileNew;
    QString m_strFileName;
};

// Which characters begin a switch: "-" everywhere, "/" on Windows as well ("/"
// begins every absolute path elsewhere).
enum class SwitchStyle { Dash, DashOrSlash };
#ifdef Q_OS_WIN
inline constexpr SwitchStyle kNativeSwitchStyle = SwitchStyle::DashOrSlash;
#else
inline constexpr SwitchStyle kNativeSwitchStyle = SwitchStyle::Dash;
#endif

// `arguments` without the program name.
CCommandLineInfo ParseCommandLine(const QStringList& arguments, SwitchStyle style = kNativeSwitchStyle);
