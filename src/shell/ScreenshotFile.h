// The file a screenshot is saved to: its name and a picture in the format
// its extension names.
#pragma once

class QImage;
class QString;

namespace Zel {

// The name the user chose, with ".png" added when it ends in no picture
// extension the program writes (png, jpg, jpeg, bmp; any case).
QString screenshotFileName(const QString& chosen);

// Writes the picture in the format of the path's extension, replacing an
// existing file only once the new one is complete. False, with the reason,
// when it cannot be written.
bool writeScreenshotFile(const QImage& picture, const QString& path, QString* error);

} // namespace Zel
