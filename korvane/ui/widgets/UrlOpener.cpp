#include "ui/widgets/UrlOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
UrlOpenerFn& Opener()
{
    static UrlOpenerFn opener;
    return opener;
}
}  // namespace

bool OpenLinkTarget(const QString& target)
{
    if (Opener())
        return Opener()(target);
    return QDesktopServices::openUrl(QUrl::fromUserInput(target));
}

void SetUrlOpener(UrlOpenerFn opener)
{
    Opener() = std::move(opener);
}
