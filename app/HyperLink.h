// A static text that is a link: drawn underlined in the link colour, with the
// pointing hand over it, and a click asks the desktop to open its target (for
// an e-mail address, the user's mail program). When the desktop cannot, the
// link says so itself.
#pragma once

#include <QLabel>
#include <QUrl>

#include <functional>

class CHyperLink : public QLabel {
    Q_OBJECT
public:
    explicit CHyperLink(QWidget* parent = nullptr);

    void SetTarget(const QUrl& target) { m_target = target; }
    QUrl Target() const { return m_target; }
    // How a target is opened; QDesktopServices unless a test says otherwise.
    void SetOpener(std::function<bool(const QUrl&)> opener) { m_opener = std::move(opener); }

    // Opens the target as a click does.
    void Follow();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QUrl m_target;
    std::function<bool(const QUrl&)> m_opener;
};
