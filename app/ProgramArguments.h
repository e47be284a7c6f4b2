// The program's command line, read before Qt sees it. QApplication takes its
// own options out of argv ("-style", "-title", "-platform", ...), each with
// the value after it; the program's command line has no such options: every
// switch is ignored and takes no value, and the first other argument names the
// file. So QApplication is given the program name alone, and the arguments
// come from here.
#pragma once

#include <QStringList>

#include <vector>

// The arguments after the program name, as the system passed them: decoded
// from the local encoding of argv, or on Windows read from the wide command line.
QStringList ProgramArguments(int argc, char** argv);

// argv for QApplication: the program name only. The strings belong to the
// caller's argv; the object must outlive the QApplication.
class QtArgv {
public:
    QtArgv(int argc, char** argv);
    int& Count() { return m_count; }
    char** Values() { return m_values.data(); }

private:
    std::vector<char*> m_values;
    int m_count;
};
