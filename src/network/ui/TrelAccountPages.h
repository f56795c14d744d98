#pragma once

#include <QString>

// Opens a page of the maker's web site in the desktop's browser; nothing while the
// deployment names no site.
namespace TrelAccountPages {
bool open(const char *path);
}
