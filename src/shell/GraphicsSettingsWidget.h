// The display-settings dialog "显示设置" and the program's settings store
// "settings.cfg" in the program folder: the anti-aliasing and vertical-sync
// choices (taking effect at the next start). The recent scene files kept in
// the same store are RecentFiles'.
#pragma once

#include <OgreConfigOptionMap.h>

#include <QDialog>
#include <QHash>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <string>

class QtProperty;
class QtVariantEditorFactory;
class QtVariantPropertyManager;
class QtTreePropertyBrowser;

namespace Zel {

class GraphicsSettingsWidget : public QDialog
{
    Q_OBJECT
public:
    // file: the settings file; empty means "settings.cfg" in the program folder.
    explicit GraphicsSettingsWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags(),
                                    const QString& file = QString());
    ~GraphicsSettingsWidget() override;

    // Rebuilds the page from the render system's options and stores the
    // values it selected.
    void setRenderOptions(const Ogre::ConfigOptionMap& options);

    std::string getFSAA() const;
    std::string getVsync() const;
    std::string getVsyncInterval() const;

    // A stored text setting ("Graphics/FSAA", ...); empty when absent.
    QString value(const QString& key) const;
    QSettings& store() { return *m_settings; }
    QtVariantPropertyManager* propertyManager() const { return m_manager; }
    QtTreePropertyBrowser* browser() const { return m_browser; }
    // The registered property of an id ("fsaa", "vsync", "vsyncinterval").
    QtProperty* propertyOf(const QString& id) const { return m_idToProperty.value(id); }

    // How the restart note is shown; the question box by default.
    void setNotifier(std::function<void(const QString&)> notify) { m_notify = std::move(notify); }

public slots:
    void graphicsSettingsChanged(QtProperty* property, const QVariant& value);

private:
    void openStore(const QString& path);
    void writeValue(const QString& key, const QString& value);

    std::unique_ptr<QSettings> m_settings;
    QtVariantEditorFactory* m_factory = nullptr;
    QtVariantPropertyManager* m_manager = nullptr;
    QtTreePropertyBrowser* m_browser = nullptr;
    QHash<QtProperty*, QString> m_propertyToId;
    QHash<QString, QtProperty*> m_idToProperty;
    std::function<void(const QString&)> m_notify;
};

} // namespace Zel
