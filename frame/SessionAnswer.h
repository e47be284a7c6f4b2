// The answer to the question about unsaved changes that the end of the desktop
// session asked. It lets the close that ends the session go without asking
// again, but only until the user acts: a session end that another program
// called off leaves the user working on, and a later close must not drop the
// new changes unasked. Only while the answer stands does it watch the
// application's input.
#pragma once

#include <QObject>

class SessionAnswer : public QObject {
    Q_OBJECT
public:
    explicit SessionAnswer(QObject* parent = nullptr) : QObject(parent) {}
    ~SessionAnswer() override;

    // The user answered so that the session may end.
    void Give();
    void Withdraw();
    bool Stands() const { return m_stands; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_stands = false;
};
