// Graphics settings kept in "settings.cfg" in the program folder.
#pragma once

#include <OgreConfigOptionMap.h>

#include <QSettings>
#include <QWidget>

namespace Zel {

class GraphicsSettingsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit GraphicsSettingsWidget(QWidget* parent = nullptr, const QString& file = QString());

    // Lists the render system's options; fills the stored anti-aliasing and
    // vertical-sync values from the options' current values when absent.
    void setRenderOptions(const Ogre::ConfigOptionMap& options);
    const Ogre::ConfigOptionMap& renderOptions() const { return m_options; }

    // A stored text setting ("Graphics/FSAA", ...); empty when absent.
    QString value(const QString& key) const;
    void setValue(const QString& key, const QString& value);

    QSettings& store() { return m_settings; }

private:
    QSettings m_settings;
    Ogre::ConfigOptionMap m_options;
};

} // namespace Zel
