// A product link of the service's shop and detail pages, cut into what the
// editing controller needs to place the product: its class, file name and
// number, its kind (model package, surface picture or grouped module), the
// local and remote folders of that kind and, for a picture, its laid size.
//
// A link carries "ClassID=<class>&Sourcefiles=<file>&spec=<width>x<height>";
// the parts are cut by position. Class and file name come from a page and
// end up in a local path and a download address: each is percent-decoded
// once and must then be one plain name, or the link is refused.
#pragma once

#include "ProductKind.h"

#include <QString>

namespace Zel {

struct ProductLink {
    QString classId;
    QString fileName;
    // The file name up to its first "." (the whole name when it has none).
    QString number;
    // A model package, a surface picture or a grouped module.
    DataAttribute kind = DATA_NONE;
    // "Module/Mesh/", "Module/Pic/" or "Module/Group/".
    QString localFolder;
    // "file/" or "pic/" below the service's "UploadFiles/Products/".
    QString remoteFolder;
    // A picture's laid size, read from the text after the link's last "="
    // (0 when it is no number).
    float width = 0.0f;
    float height = 0.0f;
};

// The part of a page address that is a replace link: from "#?type=replace"
// on; empty when the address holds none. The page's own address before it
// may name another product (a product's detail page names its own), which
// is not the one the link names.
QString replaceLinkOf(const QString& address);

// Cuts `url` into `out`; false with the reason in `why` when a marker is
// missing or the class or the file name is not a plain name.
bool parseProductLink(const QString& url, ProductLink* out, QString* why = nullptr);

// A name from a page that may go into a path: a plain file name
// (ZelPlatform::isPlainFileName) with no ":", so that it names no drive.
bool isPlainProductName(const QString& name);

// serverUrl + "UploadFiles/Products/" + remote folder + class + "/" + file.
QString productDownloadUrl(const QString& serverUrl, const ProductLink& link);

} // namespace Zel
