/*
 * Reduces the argument list to one shell action and one file name. Switches go to ParseSwitch,
 * which may overwrite the action, and other arguments compete for the file name. Opening is
 * decided only after the loop, so a switch and a name may come in either order.
 */
#include "app/CommandLine.h"

namespace {

// A lone "-" is a switch as well (an empty one), never a file name.
bool IsSwitch(const QString& argument, SwitchStyle style) {
    return argument.startsWith(u'-') || (style == SwitchStyle::DashOrSlash && argument.startsWith(u'/'));
}

// The last recognised switch wins: "-p -dde" ends as FileDDE. An unknown one leaves the action as
// it was.
void ParseSwitch(QString flag, CCommandLineInfo& info) {
    if (flag.startsWith(u'-')) flag.remove(0, 1);  // "--dde" reads as "-dde"
    // The shell's switches are case-sensitive, the registration ones are not.
    if (flag == u"pt")
        info.m_nShellCommand = CCommandLineInfo::FilePrintTo;
    else if (flag == u"p")
        info.m_nShellCommand = CCommandLineInfo::FilePrint;
    else if (flag == u"dde")
        info.m_nShellCommand = CCommandLineInfo::FileDDE;
    else if (flag.compare(u"Register", Qt::CaseInsensitive) == 0 ||
             flag.compare(u"Regserver", Qt::CaseInsensitive) == 0)
        info.m_nShellCommand = CCommandLineInfo::AppRegister;
    else if (flag.compare(u"Unregister", Qt::CaseInsensitive) == 0 ||
             flag.compare(u"Unregserver", Qt::CaseInsensitive) == 0)
        info.m_nShellCommand = CCommandLineInfo::AppUnregister;
}

}  // namespace

CCommandLineInfo ParseCommandLine(const QStringList& arguments, SwitchStyle style) {
    CCommandLineInfo info;
    for (const QString& argument : arguments) {
        if (IsSwitch(argument, style))
            ParseSwitch(argument.mid(1), info);
        else if (info.m_strFileName.isEmpty())
            info.m_strFileName = argument;
    }
    // After "-p a.tlv" the action is FilePrint, so this test fails and the name is merely kept.
    if (info.m_nShellCommand == CCommandLineInfo::FileNew && !info.m_strFileName.isEmpty())
        info.m_nShellCommand = CCommandLineInfo::FileOpen;
    return info;
}
