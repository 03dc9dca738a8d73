/*
 * Turns text taken from a web page into a checked product description and builds the download
 * address from it. parseProductLink cuts out class and file name, tests both, then lets the file
 * name decide kind and folders. productDownloadUrl joins the parts without testing them, so it
 * relies on a link that parseProductLink has accepted.
 */
#include "ProductLink.h"

#include "LibraryFolders.h"
#include "PlainFileName.h"
#include "ServiceAddresses.h"

#include <QUrl>

namespace Zel {

namespace {

// The text after the first `start` up to the first `end` after it; false
// when either marker is missing.
bool cut(const QString& url, const QString& start, const QString& end, QString* out)
{
    const int from = url.indexOf(start);
    if (from < 0)
        return false;
    const int begin = from + start.size();
    // The end marker is searched only after the start marker: in
    // "ClassID=7&Sourcefiles=a.zip&spec=" the class is "7".
    const int to = url.indexOf(end, begin);
    if (to < 0)
        return false;
    *out = QUrl::fromPercentEncoding(url.mid(begin, to - begin).toUtf8());
    return true;
}

bool refuse(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}

} // namespace

bool isPlainProductName(const QString& name)
{
    return ZelPlatform::isPlainFileName(name.toStdString()) && !name.contains(QLatin1Char(':'));
}

QString replaceLinkOf(const QString& address)
{
    const int at = address.indexOf(QLatin1String("#?type=replace"));
    return at < 0 ? QString() : address.mid(at);
}

bool parseProductLink(const QString& url, ProductLink* out, QString* why)
{
    // Filled locally and copied out at the end, so a refusal leaves the caller's object unchanged.
    ProductLink link;
    if (!cut(url, QStringLiteral("ClassID="), QStringLiteral("&Sourcefiles"), &link.classId))
        return refuse(why, QStringLiteral("the link names no product class"));
    if (!cut(url, QStringLiteral("Sourcefiles="), QStringLiteral("&spec"), &link.fileName))
        return refuse(why, QStringLiteral("the link names no product file"));
    // Tested after decoding, because the decoded text is what enters the path and the address.
    if (!isPlainProductName(link.classId))
        return refuse(why, QStringLiteral("the product class is not a plain name"));
    if (!isPlainProductName(link.fileName))
        return refuse(why, QStringLiteral("the product file is not a plain name"));

    const int dot = link.fileName.indexOf(QLatin1Char('.'));
    link.number = dot < 0 ? link.fileName : link.fileName.left(dot);
    // The order counts: a name holding both "osm" and "zip" is a module, and one with neither is
    // taken as a picture.
    if (link.fileName.contains(QLatin1String("osm"))) {
        link.kind = DATA_MODULE;
        link.localFolder = QStringLiteral("Module/Group/");
        link.remoteFolder = QStringLiteral("file/");
    } else if (link.fileName.contains(QLatin1String("zip"))) {
        link.kind = DATA_MODEL;
        link.localFolder = QLatin1String(ZelPlatform::kProductPackageFolder);
        link.remoteFolder = QStringLiteral("file/");
    } else {
        link.kind = DATA_PICTURE;
        link.localFolder = QLatin1String(ZelPlatform::kProductPictureFolder);
        link.remoteFolder = QStringLiteral("pic/");
        // "spec=600x450" gives 600 and 450; "spec=600" has no "x" and gives 600 for both.
        const QString spec = url.mid(url.lastIndexOf(QLatin1Char('=')) + 1);
        const int x = spec.indexOf(QLatin1Char('x'));
        link.width = (x < 0 ? spec : spec.left(x)).toFloat();
        link.height = (x < 0 ? spec : spec.mid(x + 1)).toFloat();
    }
    *out = link;
    return true;
}

QString productDownloadUrl(const QString& serverUrl, const ProductLink& link)
{
    return serverUrl + QLatin1String(ZelService::kProductFiles) + link.remoteFolder + link.classId + QLatin1Char('/')
        + link.fileName;
}

} // namespace Zel
