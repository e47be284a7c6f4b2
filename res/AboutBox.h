// Dialog layout 100, the about box: every control with its id, kind, text and
// rectangle in dialog units, in layout order.
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace res {

enum class AboutControlKind { Icon, DefaultButton, Label, Link };

struct AboutControl {
    int id;  // 0 for the static controls without an id of their own
    AboutControlKind kind;
    QString text;
    int x, y, w, h;
};

struct AboutLayout {
    int id;
    QString caption;
    QStringView fontFamily;
    int fontPointSize;
    int width, height;  // dialog units
    std::vector<AboutControl> controls;
};

AboutLayout AboutBoxLayout();

}  // namespace res
