// Tells a measuring script when the editor has started: after the first paint
// of the template's tree, once. Installed only when asked for (see main.cpp),
// so an ordinary start pays nothing for it.
#pragma once

#include <QObject>

#include <functional>

class CTemplateTree;

class StartupProbe : public QObject {
    Q_OBJECT

public:
    // `onTreeShown` runs once, from the event loop, after the tree's viewport
    // has finished its first paint. The probe watches every event of the
    // application until then and nothing afterwards.
    explicit StartupProbe(std::function<void(CTemplateTree&)> onTreeShown, QObject* parent = nullptr);
    ~StartupProbe() override;

    // The environment variable that makes the program install the probe; its
    // line on standard error is kLine. The program adds kSpellLine once the
    // spell check's dictionaries, which open on a thread of their own, are open
    // (or found missing), after kLine however early that was.
    static constexpr const char* kEnvironment = "TALVER_STARTUP_PROBE";
    static constexpr const char* kLine = "talver: tree shown";
    static constexpr const char* kSpellLine = "talver: dictionaries open";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(CTemplateTree&)> m_onTreeShown;
    bool m_watching = true;
};
