// What the file-command tests share: the program started as it starts, sample
// templates and their files, byte-level damage, and a way to lose the rights
// that would let a superuser write anywhere.
#pragma once

#include "frame/FilePaths.h"
#include "tests/support/FrameView.h"
#include "tests/support/ShellFixture.h"

#include <QFile>
#include <QFileInfo>

#include <string>
#include <vector>

namespace filetest {

using Answer = FrameServices::Answer;

inline const QString kTitle = QStringLiteral("Тальвер - создать");

// The path as the frame hands it to the model (UTF-8 on Windows, whatever the ANSI code page).
inline std::string ModelPathOf(const QString& path) {
    return ModelPath(path);
}

// A template whose first top-level item is a parameter, with information
// strings and a section that has a child.
inline Template SampleTemplate() {
    Template t;
    t.author = Cp("Иванов");
    t.organization = Cp("ООО «Ромашка»");
    t.date = Cp("1 мая");
    auto& lists = t.MutableLists();
    lists.resize(2);
    lists[0].push_back({.childList = 0,
                        .name = {},
                        .text = Cp("Сумма"),
                        .kind = ItemKind::Parameter,
                        .choiceOne = 0,
                        .newLine = 1,
                        .tab = 0});
    lists[0].push_back({.childList = 1,
                        .name = Cp("Договор"),
                        .text = Cp("Текст "),
                        .kind = ItemKind::Section,
                        .choiceOne = 1,
                        .newLine = 0,
                        .tab = 1});
    lists[1].push_back({.childList = 0,
                        .name = Cp("Пункт"),
                        .text = Cp("один"),
                        .kind = ItemKind::Section,
                        .choiceOne = 1,
                        .newLine = 0,
                        .tab = 0});
    return t;
}
inline const QStringList kSampleRows = {QStringLiteral("Сумма"), QStringLiteral("Договор"), QStringLiteral("  Пункт")};

inline QByteArray Encoded(const Template& t) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(t.SaveToBytes(bytes));
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives up the superuser's rights for its lifetime, so that file permissions
// bind the process as they bind any user; does nothing for anyone else.
class WithoutSuperuserRights {
public:
    WithoutSuperuserRights();
    ~WithoutSuperuserRights();
    WithoutSuperuserRights(const WithoutSuperuserRights&) = delete;
    WithoutSuperuserRights& operator=(const WithoutSuperuserRights&) = delete;
    // False when the rights could not be given up.
    bool Ok() const { return m_ok; }

private:
    bool m_dropped = false;
    bool m_ok = true;
};

class FileCommands : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Folders here must be reachable by an ordinary user as well.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }

    // A fresh start with a fresh profile, as for a new test.
    void Restart() {
        Stop();
        ClearProfile();
        services = FakeServices{};
        Start({});
    }
    QString WriteSample(const QString& name, const Template& t = SampleTemplate()) {
        const QString path = Path(name);
        EXPECT_TRUE(t.Save(ModelPathOf(path))) << path.toStdString();
        return path;
    }
    // The commands as a person gives them. Sent to the window, which hands
    // them to its focus widget; a command may replace that widget.
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(frame, static_cast<Qt::Key>(key), modifiers);
    }
    void New() { Press(Qt::Key_N, Qt::ControlModifier); }
    void Open(const QString& path) {
        services.openPaths.push_back(path);
        Press(Qt::Key_O, Qt::ControlModifier);
    }
    void Save(const QString& path) {
        services.savePaths.push_back(path);
        Press(Qt::Key_S, Qt::ControlModifier);
    }
    // An edit that a person makes: a new section beside the selection.
    void Edit() { Press(Qt::Key_F2); }

    QStringList Rows() const { return TreeRows(*frame->m_pTree); }

    // Everything a failed read must leave as it was: what the window shows,
    // the frame's state and the template's bytes.
    struct Seen {
        QStringList rows;
        QString selected, title, fileName, name, text, author;
        std::uint8_t modified = 0;
        QByteArray bytes;
        bool operator==(const Seen&) const = default;
    };
    Seen Look() const {
        return Seen{Rows(),
                    SelectedLabel(*frame),
                    frame->windowTitle(),
                    frame->m_strFileName,
                    FieldText(*frame, IDC_ITEM_NAME),
                    FieldText(*frame, IDC_ITEM_TEXT),
                    FieldText(*frame, IDC_AUTHOR),
                    frame->m_bModified,
                    Encoded(frame->GetTemplate())};
    }
    QStringList RecentFiles() const {
        QStringList paths;
        for (int i = 0; i < app->GetRecentFileList().GetCount(); ++i) paths << app->GetRecentFileList()[i];
        return paths;
    }
    // Closing would ask: answered Cancel, so the window stays.
    bool CloseAsks() {
        const std::size_t asked = services.questions.size();
        services.answers = {Answer::Cancel};
        const bool closed = frame->close();
        return !closed && services.questions.size() == asked + 1;
    }
};

}  // namespace filetest
