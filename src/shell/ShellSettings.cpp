/*
 * Reads and writes one settings group through a QSettings object built anew for each call, so
 * nothing is cached here; the text pair converts its Latin-1 key and goes through the QVariant
 * pair.
 */
#include "ShellSettings.h"

#include <QSettings>

namespace Zel {

namespace ShellSettings {

QVariant value(const QString& key, const QVariant& fallback)
{
    QSettings settings;
    settings.beginGroup(QString::fromLatin1(kGroup));
    return settings.value(key, fallback);
}

void setValue(const QString& key, const QVariant& value)
{
    QSettings settings;
    settings.beginGroup(QString::fromLatin1(kGroup));
    settings.setValue(key, value);
    settings.endGroup();
    // Has the change written to permanent storage before the call returns.
    settings.sync();
}

QString text(const char* key, const QString& fallback)
{
    return value(QString::fromLatin1(key), fallback).toString();
}

void setText(const char* key, const QString& value)
{
    setValue(QString::fromLatin1(key), value);
}

} // namespace ShellSettings

} // namespace Zel
