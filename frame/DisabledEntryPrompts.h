// A greyed menu entry still says what it is for: while the pointer rests on it,
// its prompt shows in the status bar, as it does for an entry that can be
// chosen. Qt's menus pass over disabled entries (in most styles) and show
// nothing for them.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QMenu;

class DisabledEntryPrompts : public QObject {
    Q_OBJECT
public:
    // `show` puts a prompt into the status bar; an empty one ends it.
    explicit DisabledEntryPrompts(std::function<void(const QString&)> show, QObject* parent = nullptr);

    void Watch(QMenu* menu);
    // The prompt of the greyed entry under the pointer, empty when there is
    // none. The menu itself ends the prompt of the entry it leaves once the
    // pointer has come to a greyed one; that empty prompt must yield to this.
    QString Prompt() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PointerAt(QAction* entry);
    void End();

    std::function<void(const QString&)> m_show;
    QPointer<QAction> m_shown;  // the greyed entry whose prompt shows now
};
