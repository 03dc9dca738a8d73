// The editor's own settings in the user's Qt settings, group "ZelEditor"
// (the organisation and application names set at start-up decide where
// the platform keeps them). Every read and write of that group goes
// through here.
#pragma once

#include <QString>
#include <QVariant>

namespace Zel {

namespace ShellSettings {

inline constexpr const char* kGroup = "ZelEditor";

// Keys of the scene-file open dialog.
inline constexpr const char* kSceneOpenFolder = "oldDotsceneOpenPath";
inline constexpr const char* kSceneOpenFilter = "selectedDotsceneOpenFilter";
inline constexpr const char* kOtherOpenFolder = "oldOpenPath";

QVariant value(const QString& key, const QVariant& fallback = QVariant());
void setValue(const QString& key, const QVariant& value);
// The stored text of key, or fallback when it is absent.
QString text(const char* key, const QString& fallback = QString());
void setText(const char* key, const QString& value);

} // namespace ShellSettings

} // namespace Zel
