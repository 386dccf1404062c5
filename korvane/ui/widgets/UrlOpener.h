#pragma once
// Opens a link target (a URL, a mail address as a mailto URL, or a path) with the
// desktop's handler. Tests put their own opener in place.

#include <functional>

#include <QString>

using UrlOpenerFn = std::function<void(const QString& target)>;

void OpenLinkTarget(const QString& target);
// Replaces the opener; an empty function restores the desktop's.
void SetUrlOpener(UrlOpenerFn opener);
