// The program's pictures, drawn by us and compiled into Qt resources.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>

namespace res {

// Tree images 139..146 as indices 0..7 (18 x 16, white transparent).
QPixmap TreeImage(int index);
// An icon that shows image `normal` and, while its row is selected, `normal + 1`.
QIcon TreeItemIcon(int normal);

// Toolbar strip images 0..10 (26 x 22, light grey transparent).
QPixmap ToolbarImage(int index);
// Menu image by bitmap id 147..157 (16 x 16, light grey transparent).
QPixmap MenuImage(int bitmapId);
// Icon 128 in 32 x 32 and 16 x 16.
QIcon AppIcon();
// Cursor 23460: pointing hand, hot spot (5, 0).
QCursor HandCursor();

}  // namespace res
