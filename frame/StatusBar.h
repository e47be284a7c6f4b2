// The status bar: the message pane, then the CAP, NUM and SCRL indicators.
// The message pane is one label that shows the prompt of the menu entry or
// button under the pointer, else the note that a command left (a failed read,
// a refused character), else the idle text "Готово". A note shows at once when
// it comes and stands in for the idle text until it is replaced or cleared, so
// it comes back when a prompt ends. The indicators follow the real lock keys,
// read again at every key press and release and whenever one of the
// application's windows takes the keyboard.
#pragma once

#include <QStatusBar>

#include <array>
#include <functional>

class QLabel;
struct LockKeyState;

class CStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit CStatusBar(QWidget* parent = nullptr);
    ~CStatusBar() override;

    // Pane ids in order: ID_SEPARATOR (the message pane), then the indicators.
    static constexpr std::array<int, 4> kIndicators = {0, 59137, 59138, 59139};

    // What the message pane shows now: the prompt, the note or the idle text.
    QString MessageText() const;
    // The prompt of what is under the pointer; empty when nothing is.
    void ShowPrompt(const QString& prompt);
    // The note that stands in for the idle text; empty gives the idle text back.
    void SetNote(const QString& note);
    QString Note() const { return m_note; }
    // The text an indicator pane shows (empty while its key is off or unknown).
    QString PaneText(int indicatorId) const;

    // Where the lock-key state comes from; tests may replace it.
    void SetLockKeySource(std::function<LockKeyState()> source);
    void RefreshIndicators();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool ChangesLockKeys(const QObject* watched, const QEvent* event);
    QLabel* PaneLabel(int indicatorId) const;
    void ShowMessage();

    QLabel* m_message;
    QString m_prompt;
    QString m_note;
    std::array<QLabel*, 3> m_panes{};
    std::function<LockKeyState()> m_lockKeys;
};
