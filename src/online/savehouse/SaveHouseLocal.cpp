// The name without the add-my-work page: the page could not be loaded, so
// the user is told and types the house's name in a local dialog (a house
// saved already keeps its own without asking). The name is told without a
// held form: the house is saved, and its work is not listed on the service.
#include "SaveHouseInfoView.h"

#include "HouseIdentity.h"
#include "SaveHouseHost.h"

#include <QFileInfo>
#include <QInputDialog>
#include <QTimer>

namespace Zel {

void SaveHouseInfoView::pageUnreachable(const QString& why)
{
    if (!m_watchingPage)
        return;
    m_watchingPage = false;
    m_pageTimer->stop();
    if (!isVisible() || !m_awaitingName)
        return;
    m_host.logLine(QStringLiteral("The add-my-work page could not be loaded (%1): the house is saved locally").arg(why));
    m_namingLocally = true;
    hide();
    // Asked from the event loop, never from inside the browser's signal.
    QTimer::singleShot(0, this, &SaveHouseInfoView::nameWithoutPage);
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

void SaveHouseInfoView::nameWithoutPage()
{
    if (!m_awaitingName)
        return;
    const QString current = m_pageHouse;
    // A house saved already keeps its name: only its listing was asked for.
    if (houseNamed && !saveAsMode && !generatedHouseMode) {
        m_savedHouseName = current;
        chooseName(current, false);
        return;
    }
    QString name;
    if (!askLocalName(current, &name)) {
        m_host.logLine(QStringLiteral("The local save was cancelled: nothing is written"));
        return abandonName();
    }
    if (name.isEmpty()) {
        fail(QString::fromUtf8("请输入户型名称。"));
        return abandonName();
    }
    // The name becomes the house's folder.
    if (!m_host.acceptsHouseName(name)) {
        fail(QString::fromUtf8("户型名称“%1”不能作为文件夹名。").arg(name));
        return abandonName();
    }
    // Only the house's own name saves it in place; another name never
    // writes into a house folder that is there already.
    const bool inPlace = !saveAsMode && !generatedHouseMode && name == current;
    if (!inPlace && QFileInfo::exists(libraryHouseFolder(m_host.houseLibrary(), name))) {
        fail(QString::fromUtf8("已有名为“%1”的户型，请换一个名称。").arg(name));
        return abandonName();
    }
    m_savedHouseName = name;
    chooseName(name, false);
}

} // namespace Zel
