// Files dragged onto a window are the window's to open, whichever of its
// widgets is under the cursor: a text edit would otherwise take them as text.
// While the window accepts drops the router watches the application's drag
// events over the window's widgets, accepts those that bring local files, and
// hands the first local file on once the drop is over. While it does not, the
// router watches nothing but the window's consent.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

class DropRouter : public QObject {
    Q_OBJECT
public:
    // `open` runs from the event loop after the drop, so that the program the
    // files came from does not wait while the file is opened.
    DropRouter(QWidget* window, std::function<void(const QString& path)> open);
    ~DropRouter() override;

    // Whether drags over the window are being watched now.
    bool Watching() const { return m_watching; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Watches the application exactly while the window accepts drops.
    void FollowConsent();
    bool RouteDrag(QObject* watched, QEvent* event);

    QPointer<QWidget> m_window;
    std::function<void(const QString& path)> m_open;
    bool m_watching = false;
};
