#pragma once
// Opens a link target (a URL, a mail address as a mailto URL, or a path) with the
// desktop's handler. Tests put their own opener in place.

#include <functional>

#include <QString>

// Whether a program took the target.
using UrlOpenerFn = std::function<bool(const QString& target)>;

// Whether the desktop (or the opener in place) found a program to open the
// target; false when none is set up for its kind, as on a machine without a
// mail program or a web browser.
bool OpenLinkTarget(const QString& target);
// Replaces the opener; an empty function restores the desktop's.
void SetUrlOpener(UrlOpenerFn opener);
