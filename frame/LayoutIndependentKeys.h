// Ctrl with a letter works by the key, whatever the keyboard layout: Ctrl+N,
// Ctrl+O and Ctrl+S run their commands with a Russian layout as with a US one,
// and Ctrl+C, Ctrl+V, Ctrl+A, Ctrl+Z work in the edits.
//
// Qt matches shortcuts by the character a key types. When the layout has a
// Latin group besides (ru,us) Qt finds the Latin key itself; with a Russian
// layout alone Ctrl+"т" matches nothing and reaches the window as a plain key
// press. Such a press is taken here and given again as the Latin key of the
// same physical key, to the widget that has the keyboard: Qt's shortcut
// matching sees it first (the focus widget's shortcuts, its parents', the
// window's), and a press that runs none is the widget's. Mnemonics (Alt+Ф) are the layout's own
// characters and are left alone.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;

class LayoutIndependentKeys : public QObject {
    Q_OBJECT
public:
    using LatinKeySource = std::function<std::optional<Qt::Key>(const QKeyEvent&)>;

    // Watches the key presses that reach `window` and the windows it owns (a
    // floating toolbar, its dialogs); `latinKey` tells a press's Latin key.
    LayoutIndependentKeys(QWidget* window, LatinKeySource latinKey, QObject* parent = nullptr);
    ~LayoutIndependentKeys() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsOurWindow(const QObject* watched) const;
    // Ctrl with a key that is not ASCII: what Qt could not match.
    static bool NeedsLatinKey(const QKeyEvent& event);
    bool Redeliver(const QKeyEvent& event, Qt::Key latin);

    QPointer<QWidget> m_window;
    LatinKeySource m_latinKey;
};
