#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// Opens a page of the maker's web site in the desktop's browser; nothing while the
// deployment names no site.
namespace TrelAccountPages {
bool open(const char *path);

// The account windows' title strip: a bold 14 pt label on the left ("title_label") and
// the 16 x 16 close button with its two pictures on the right.
void makeTitleStrip(QWidget *strip, const char *closeButtonName, QLabel *&title,
                    QPushButton *&closeButton);
} // namespace TrelAccountPages
