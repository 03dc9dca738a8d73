// The save without the add-my-work page: the page could not be loaded, so
// the user is told and types the house's name in a local dialog. The house
// is saved by the page's own saves: in place under its own name, moved to
// the folder of a new name as a save as moves it, or exported there when it
// was generated from the plan. The work is not listed on the service, and
// the save's success says so.
#include "SaveHouseInfoView.h"

#include "OgreEditorSystem.h"
#include "SaveHouseHost.h"

#include <QFileInfo>
#include <QInputDialog>
#include <QTimer>

#include <utility>

namespace Zel {

namespace {

const char* const kLocalNote = "户型已保存在本地，尚未登记为网上作品（无法连接服务器）。";

} // namespace

void SaveHouseInfoView::pageUnreachable(const QString& why)
{
    if (!m_watchingPage)
        return;
    m_watchingPage = false;
    m_pageTimer->stop();
    if (!isVisible())
        return;
    m_host.logLine(QStringLiteral("The add-my-work page could not be loaded (%1): the house is saved locally").arg(why));
    hide();
    // Asked from the event loop, never from inside the browser's signal.
    QTimer::singleShot(0, this, &SaveHouseInfoView::saveWithoutPage);
}

bool SaveHouseInfoView::askLocalName(const QString& suggested, QString* name)
{
    QInputDialog input(parentWidget());
    input.setObjectName(QStringLiteral("LocalSaveNameDialog"));
    input.setWindowTitle(QString::fromUtf8("保存户型"));
    input.setInputMode(QInputDialog::TextInput);
    input.setLabelText(QString::fromUtf8("无法连接服务器，作品暂时不能登记到网上。\n户型将保存在本地，请输入户型名称："));
    input.setOkButtonText(QString::fromUtf8("保存"));
    input.setCancelButtonText(QString::fromUtf8("取消"));
    input.setTextValue(suggested);
    m_localNameDialog = &input;
    const bool accepted = input.exec() == QDialog::Accepted;
    m_localNameDialog = nullptr;
    *name = input.textValue().trimmed();
    return accepted;
}

void SaveHouseInfoView::saveWithoutPage()
{
    ZelCore::OgreEditorSystem* engine = m_host.engine();
    if (!engine)
        return fail(QString::fromUtf8("没有场景，无法保存。"));
    const QString current = QString::fromStdString(engine->getCurrentScene());
    QString name;
    if (!askLocalName(saveAsMode ? m_saveAsName : current, &name)) {
        m_host.logLine(QStringLiteral("The local save was cancelled: nothing is written"));
        return;
    }
    if (name.isEmpty())
        return fail(QString::fromUtf8("请输入户型名称。"));
    // The name becomes the house's folder.
    if (!m_host.acceptsHouseName(name))
        return fail(QString::fromUtf8("户型名称“%1”不能作为文件夹名。").arg(name));
    // Only the house's own name saves it in place; another name never
    // writes into a house folder that is there already.
    const bool inPlace = !saveAsMode && !generatedHouseMode && name == current;
    if (!inPlace && QFileInfo::exists(m_host.programFolder() + QStringLiteral("/Module/House/") + name))
        return fail(QString::fromUtf8("已有名为“%1”的户型，请换一个名称。").arg(name));

    m_savedHouseName = name;
    m_saveNote = QString::fromUtf8(kLocalNote);
    if (generatedHouseMode) {
        generatedHouseMode = false;
        engine->setCurrentScene(name.toStdString());
        saveGeneratedHouse();
    } else if (inPlace) {
        saveHouse();
    } else {
        // Moved to the new name's folder as a save as moves it.
        const bool wasSaveAs = std::exchange(saveAsMode, true);
        m_saveAsName = name;
        saveHouse();
        saveAsMode = wasSaveAs;
    }
    m_saveNote.clear();
}

} // namespace Zel
