/*
 * Keeps three display choices in an INI file and shows them as editable properties. The
 * constructor opens the store first, because the later reads and writes go through it; a file that
 * fails the text check is set aside. setRenderOptions then matches the stored texts with what the
 * render system offers, writes the result back and registers the choices under ids. From then on
 * an edit reaches graphicsSettingsChanged, which finds the key by that id, stores the text and
 * gives the restart note. The getters read the store, not the properties.
 */
#include "GraphicsSettingsWidget.h"

#include "MessageBoxes.h"
#include "ZelLogView.h"

#include "qttreepropertybrowser.h"
#include "qtvariantproperty.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVBoxLayout>

namespace Zel {

namespace {

const char* const kFsaaKey = "Graphics/FSAA";
const char* const kVsyncKey = "Graphics/Vsync";
const char* const kIntervalKey = "Graphics/VsyncInterval";

// True when the text could have been written by the settings store: no NUL
// or other control bytes, valid UTF-8, and every line blank, a comment, a
// [section] or a key=value pair.
bool looksLikeSettings(const QByteArray& bytes, QString* why)
{
    for (char c : bytes) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Compared unsigned: where char is signed, the bytes of UTF-8 text above 0x7F would be
        // negative and count as control bytes.
        if (u < 0x20 && c != '\n' && c != '\r' && c != '\t') {
            *why = QStringLiteral("it holds binary data");
            return false;
        }
    }
    const QString text = QString::fromUtf8(bytes);
    if (text.contains(QChar::ReplacementCharacter)) {
        *why = QStringLiteral("it is not UTF-8 text");
        return false;
    }
    int number = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        ++number;
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        // A line that opens with a bracket is judged by its last character alone: "[a=b" is
        // refused despite the '='. An empty file passes, as its one line is blank.
        if (line.startsWith(QLatin1Char('[')) ? line.endsWith(QLatin1Char(']')) : line.contains(QLatin1Char('=')))
            continue;
        *why = QStringLiteral("line %1 is neither a section nor a key").arg(number);
        return false;
    }
    return true;
}

} // namespace

GraphicsSettingsWidget::GraphicsSettingsWidget(QWidget* parent, Qt::WindowFlags flags, const QString& file)
    : QDialog(parent, flags)
{
    setWindowTitle(QString::fromUtf8("显示设置"));
    openStore(file.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("settings.cfg"))
                             : file);
    m_factory = new QtVariantEditorFactory(this);
    m_manager = new QtVariantPropertyManager(this);
    m_browser = new QtTreePropertyBrowser(this);
    m_browser->setResizeMode(QtTreePropertyBrowser::Interactive);
    m_browser->setFactoryForManager(m_manager, m_factory);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_browser);
    connect(m_manager, &QtVariantPropertyManager::valueChanged, this,
            &GraphicsSettingsWidget::graphicsSettingsChanged);
    m_notify = [](const QString& text) { showQuestion(text, 0); };
}

GraphicsSettingsWidget::~GraphicsSettingsWidget()
{
    m_settings->sync();
}

void GraphicsSettingsWidget::openStore(const QString& path)
{
    QFile file(path);
    if (file.exists() && file.open(QIODevice::ReadOnly)) {
        QString why;
        const bool sound = looksLikeSettings(file.readAll(), &why);
        file.close();
        if (!sound) {
            // Keep the damaged file for a look and start from the defaults.
            const QString kept = path + QStringLiteral(".damaged");
            // QFile::rename does not overwrite, so an older ".damaged" file has to go first and
            // only the latest is kept. When the move fails the file is deleted instead, to keep
            // QSettings from parsing it.
            QFile::remove(kept);
            const bool moved = QFile::rename(path, kept);
            logLine(QStringLiteral("settings.cfg is damaged (%1): the default settings are used%2")
                        .arg(why, moved ? QStringLiteral("; the old file is kept as ") + kept : QString()),
                    LogWarning);
            if (!moved)
                QFile::remove(path);
        }
    }
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    if (m_settings->status() != QSettings::NoError) {
        logLine(QStringLiteral("settings.cfg could not be read: the default settings are used"), LogWarning);
        m_settings->clear();
    }
}

void GraphicsSettingsWidget::writeValue(const QString& key, const QString& value)
{
    m_settings->setValue(key, value);
    // Synced at once, so that the choice does not wait in memory for the restart the user is asked
    // for.
    m_settings->sync();
}

void GraphicsSettingsWidget::setRenderOptions(const Ogre::ConfigOptionMap& options)
{
    // Clearing the manager deletes its properties, so the raw pointers in both maps are dropped
    // with them.
    m_propertyToId.clear();
    m_idToProperty.clear();
    m_manager->clear();

    auto enumeration = [&](const Ogre::ConfigOption& option, const char* key, const char* label, const char* id) {
        const QString stored = value(QString::fromLatin1(key));
        QStringList names;
        for (const Ogre::String& possible : option.possibleValues)
            names << QString::fromStdString(possible);
        QtVariantProperty* property =
            m_manager->addProperty(QtVariantPropertyManager::enumTypeId(), QString::fromUtf8(label));
        property->setAttribute(QStringLiteral("enumNames"), names);
        if (!names.isEmpty()) {
            // A stored text that is no longer offered falls back to the first one: with "0", "2",
            // "4", a stored "4" gives index 2, while "8" gives -1, raised to 0, and "0" is written
            // back.
            const int index = qMax(0, names.indexOf(stored));
            property->setValue(index);
            writeValue(QString::fromLatin1(key), names.at(index));
        }
        // Registered only after setValue: the change signals sent during set-up find no id in
        // graphicsSettingsChanged and end there, so filling the page shows no restart note. For
        // the same reason the value is written explicitly above.
        m_propertyToId.insert(property, QString::fromLatin1(id));
        m_idToProperty.insert(QString::fromLatin1(id), property);
        m_browser->addProperty(property);
    };

    for (const auto& entry : options) {
        const Ogre::String& name = entry.first;
        const Ogre::ConfigOption& option = entry.second;
        if (name == "FSAA") {
            enumeration(option, kFsaaKey, "抗锯齿", "fsaa");
        } else if (name == "VSync Interval") {
            enumeration(option, kIntervalKey, "各向异性级别", "vsyncinterval");
        } else if (name == "VSync") {
            QString stored = value(QString::fromLatin1(kVsyncKey));
            if (stored.isEmpty())
                stored = QString::fromStdString(option.currentValue);
            // Earlier versions stored "true"/"false".
            if (stored.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                stored = QStringLiteral("No");
            else if (stored.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                stored = QStringLiteral("Yes");
            QtVariantProperty* property = m_manager->addProperty(QVariant::Bool, QString::fromUtf8("各向异性"));
            // Any text but the exact "No" ticks the box; a stored "FALSE" has already become "No"
            // here.
            property->setValue(stored != QLatin1String("No"));
            writeValue(QString::fromLatin1(kVsyncKey), stored);
            m_propertyToId.insert(property, QStringLiteral("vsync"));
            m_idToProperty.insert(QStringLiteral("vsync"), property);
            m_browser->addProperty(property);
        } else if (name == "Rendering Device") {
            QtVariantProperty* property = m_manager->addProperty(QVariant::String, QString::fromUtf8("显卡"));
            // Display only: the property enters neither map, so an edit of it stores nothing and
            // brings no restart note.
            property->setValue(QString::fromStdString(option.currentValue));
            m_browser->addProperty(property);
        }
    }
}

void GraphicsSettingsWidget::graphicsSettingsChanged(QtProperty* property, const QVariant& value)
{
    const QString id = m_propertyToId.value(property);
    if (id.isEmpty())
        return;
    // For an enum property the value argument is an index, so valueText supplies the name. A name
    // can still be found by setRenderOptions when the offered list has changed; an index could
    // then mean another entry.
    if (id == QLatin1String("fsaa"))
        writeValue(QString::fromLatin1(kFsaaKey), property->valueText());
    else if (id == QLatin1String("vsync"))
        writeValue(QString::fromLatin1(kVsyncKey), value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No"));
    else if (id == QLatin1String("vsyncinterval"))
        writeValue(QString::fromLatin1(kIntervalKey), property->valueText());
    // setNotifier may install an empty function, and calling one would throw.
    if (m_notify)
        m_notify(QString::fromUtf8("请重新启动软件完成设置!"));
}

QString GraphicsSettingsWidget::value(const QString& key) const
{
    return m_settings->value(key).toString();
}

std::string GraphicsSettingsWidget::getFSAA() const
{
    return value(QString::fromLatin1(kFsaaKey)).toStdString();
}

std::string GraphicsSettingsWidget::getVsync() const
{
    return value(QString::fromLatin1(kVsyncKey)).toStdString();
}

std::string GraphicsSettingsWidget::getVsyncInterval() const
{
    return value(QString::fromLatin1(kIntervalKey)).toStdString();
}

} // namespace Zel
