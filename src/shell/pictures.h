#pragma once

#include <QIcon>
#include <QPixmap>

// The program's own pictures, drawn rather than shipped, so that no image file can go missing.
namespace huji::pictures {

// The splash picture: a globe beside the title, 400 by 267 pixels.
QPixmap splash();
// A small key or person icon beside the login dialog's labels.
QPixmap userIcon();
QPixmap keyIcon();
// A warning picture for the confirmation dialogs.
QPixmap warning();
// The toolbar's five buttons, by number, and the decoration at its right end.
QIcon toolbarIcon(int button);
QPixmap toolbarDecoration();
// The program's icon for the desktop's menus and window list: the splash's globe on a tile of its sky,
// drawn at any square size.
QPixmap programIcon(int size);

}  // namespace huji::pictures
