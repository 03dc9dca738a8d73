// The files of the user's own folders as the product panel lists them.
// Names on disk keep the encoding they were stored with (GB2312 from the
// program's Windows days, or UTF-8): they are shown decoded and opened by
// their stored bytes, never rebuilt from the shown text.
#pragma once

#include "EntityViewWidget.h"

#include <QImage>
#include <QString>

#include <string>
#include <vector>

namespace Zel {

// The shown name of a stored file name: UTF-8 when it is valid UTF-8,
// else GB2312 (read as GB18030).
QString decodeStoredName(const std::string& diskName);

// The files (no folders) of `folder` whose shown name contains `marker`
// (case-sensitive, anywhere in the name), sorted by shown name; none when
// the folder is missing.
std::vector<UserFolderFile> listUserFolder(const std::string& folder, const QString& marker);

// The picture that stands for a file of a user folder: the file itself for
// a picture, else the ".jpg" beside it with the same name up to the first
// dot. A null image when there is none or it cannot be read.
QImage userFilePicture(const std::string& folder, const std::string& diskName, bool isPicture);

} // namespace Zel
