#include "GraphicsSettingsWidget.h"

#include <QCoreApplication>
#include <QDir>

namespace Zel {

static QString settingsPath(const QString& file)
{
    if (!file.isEmpty())
        return file;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("settings.cfg"));
}

GraphicsSettingsWidget::GraphicsSettingsWidget(QWidget* parent, const QString& file)
    : QWidget(parent)
    , m_settings(settingsPath(file), QSettings::IniFormat)
{
    hide();
}

void GraphicsSettingsWidget::setRenderOptions(const Ogre::ConfigOptionMap& options)
{
    m_options = options;
    const struct {
        const char* option;
        const char* key;
    } stored[] = {
        {"FSAA", "Graphics/FSAA"},
        {"VSync", "Graphics/Vsync"},
        {"VSync Interval", "Graphics/VsyncInterval"},
    };
    for (const auto& s : stored) {
        auto it = options.find(s.option);
        if (it == options.end() || m_settings.contains(QString::fromLatin1(s.key)))
            continue;
        QString current = QString::fromStdString(it->second.currentValue);
        if (QLatin1String(s.option) == QLatin1String("VSync"))
            current = (current == QLatin1String("Yes")) ? QStringLiteral("true") : QStringLiteral("false");
        m_settings.setValue(QString::fromLatin1(s.key), current);
    }
    m_settings.sync();
}

QString GraphicsSettingsWidget::value(const QString& key) const
{
    return m_settings.value(key).toString();
}

void GraphicsSettingsWidget::setValue(const QString& key, const QString& value)
{
    m_settings.setValue(key, value);
    m_settings.sync();
}

} // namespace Zel
