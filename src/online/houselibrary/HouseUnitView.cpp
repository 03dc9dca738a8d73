/*
 * Shows the service's house list in an embedded browser and turns the addresses it loads into
 * house operations. The constructor builds the widgets and ends in backToHome, which loads the
 * list; from then on each completed service document reaches getHouseName, which parses its
 * address and runs one command. Operations such as openLocalHouse read their input from m_state,
 * so the values are stored before the call. The host is held by reference and must outlive the
 * dialog.
 */
#include "HouseUnitView.h"

#include "CMyWebBrowser.h"
#include "HouseLibraryHost.h"
#include "ImageButton.h"
#include "PageLoadGuard.h"

#include <QFile>
#include <QPushButton>

namespace Zel {

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 435;

const PageFrameLook kFrameLook = {QStringLiteral(":/hxlb.png"), QSize(kWidth, kHeight), 25, QRect(8, 0, 60, 25)};

// The list named a work to open by a name the program cannot show: the
// house opens titled with its own name, and the user is told why.
void tellNameNotShown(HouseLibraryHost& host, const ListedWorkName& name, const QString& houseId)
{
    if (!name.refused)
        return;
    // The log gets the name with the reason for its refusal; the user gets a fixed text without
    // the name, since it cannot be shown.
    host.logLine(QStringLiteral("The house list gave the work %1 the name %2, which is no work name; the house is "
                                "titled with its own name")
                     .arg(houseId, name.logText));
    host.inform(unshownWorkNameText() + QStringLiteral("，打开的户型以它自己的名称为标题。"));
}

} // namespace

HouseUnitView::HouseUnitView(HouseLibraryHost& host, QWidget* parent)
    : PageFrameDialog(kFrameLook, parent), m_host(host)
{
    setWindowTitle(QStringLiteral("户型列表"));

    m_closeButton = addCloseButton(this, QPoint(580, 3));

    m_browser = new CMyWebBrowser(this);
    // The page fills the window below the top 25 pixels: 25 + 410 = 435, which is kHeight, and 600
    // is kWidth. A change to either constant has to be carried over here.
    m_browser->setGeometry(0, 25, 600, 410);
    m_browser->setAcceptDrops(true);
    m_loadGuard = new PageLoadGuard(m_browser, QStringLiteral("户型列表"));
    // Commands are taken only from the service's own documents.
    connect(m_browser, &CMyWebBrowser::serviceDocumentComplete, this, &HouseUnitView::getHouseName);

    m_homeButton = new QPushButton(this);
    m_homeButton->setObjectName(QStringLiteral("homeButton"));
    m_homeButton->setGeometry(70, 7, 13, 13);
    m_homeButton->setFlat(true);
    m_homeButton->setAutoFillBackground(true);
    m_homeButton->setToolTip(QStringLiteral("户型列表"));
    setButtonImages(m_homeButton, QStringLiteral(":/OpenButton/3-2.png"), QStringLiteral(":/OpenButton/3-1.png"),
                    QStringLiteral(":/OpenButton/3-3.png"));
    connect(m_homeButton, &QPushButton::clicked, this, &HouseUnitView::backToHome);

    QFile style(QStringLiteral(":/Qss/treeview.qss"));
    // A style sheet that cannot be opened leaves the dialog with its default look and is not an
    // error.
    if (style.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(style.readAll()));

    // Comes last, when the browser's signal is already connected, so the first document is not
    // missed. The host must be able to give the server address and user name by now.
    backToHome();
}

HouseUnitView::~HouseUnitView() = default;

void HouseUnitView::backToHome()
{
    // The origin is set before navigating, so the new page is judged against the current server.
    // Server and user are read afresh on each call, which is what makes this work after a new
    // sign-in.
    m_browser->setServiceOrigin(QUrl(m_host.serverUrl()));
    m_homeUrl = m_host.serverUrl() + QStringLiteral("softapp/home_x/fam?UserName=") + addressValue(m_host.userName());
    m_browser->navigate(m_homeUrl);
}

void HouseUnitView::getHouseName(const QString& address)
{
    const HousePageCommand command = parseHousePageCommand(address);
    // An address without "#" is ordinary navigation and leaves the stored values as they are.
    if (!command.hasCommandMark)
        return;
    // Cleared even for a marker that is not known. Only openListedHouse fills it again, once the
    // house is on its way; the other fields keep what earlier commands left.
    m_state.houseFileName.clear();
    switch (command.kind) {
    case HouseCommand::None:
        break;
    case HouseCommand::HouseInfo:
        showHouseInfo();
        break;
    case HouseCommand::OpenListed:
        tellNameNotShown(m_host, command.listedName, command.houseId);
        // The address goes along because openListedHouse compares it with the last one opened. The
        // values travel in the command, not in m_state, so a retry after the save question still
        // has them if another command came in between.
        openListedHouse(address, command);
        break;
    case HouseCommand::OpenLocal:
        tellNameNotShown(m_host, command.listedName, command.houseId);
        m_state.packageName = command.packageName;
        m_state.houseId = command.houseId;
        m_state.displayName = command.displayName;
        openLocalHouse();
        break;
    case HouseCommand::DeleteLocal:
        // deleteLocalHouse finds the folder by houseId alone; the picture name has no part in
        // choosing it.
        m_state.pictureName = command.pictureName;
        m_state.houseId = command.houseId;
        deleteLocalHouse();
        break;
    case HouseCommand::RoomScreenshot:
        // requestRoomScreenshot hands no values to the host, so they must be in place first:
        // getHouseId, getRoom and getColour give them out.
        m_state.houseId = command.houseId;
        m_state.packageName = command.packageName;
        m_state.room = command.room;
        m_state.colour = command.colour;
        requestRoomScreenshot();
        break;
    case HouseCommand::UploadPackage:
        m_state.houseId = command.houseId;
        m_state.packageName = command.packageName;
        uploadHousePackage();
        break;
    case HouseCommand::ExportPackage:
        m_state.pictureName = command.pictureName;
        m_state.houseId = command.houseId;
        exportHousePackage();
        break;
    case HouseCommand::UploadMax:
        m_state.houseId = command.houseId;
        uploadMaxFile();
        break;
    case HouseCommand::MySite:
        openPersonalSite(command.role);
        break;
    }
}

void HouseUnitView::showHouseInfo()
{
    const HouseIdentity house = m_host.openHouse();
    if (house.isNull()) {
        m_host.inform(QStringLiteral("当前没有打开的户型。"));
        return;
    }
    // A listed work is shown by its id and the package the service keeps
    // it under, whatever its copy here is called; any other house by the
    // package its name gives.
    const ListedWork work = m_host.openWork();
    // With no work open, or one without a picture name, the name comes from the open house itself.
    const QString listedPicture = work.pictureName.isEmpty() ? house.listedPictureName() : work.pictureName;
    const QString package = packageOfHouse(houseOfFileName(listedPicture));
    // HousesID is added only for a listed work: with id 7 the address ends in
    // "&PicID=&HousesID=7", otherwise in "&PicID=".
    m_browser->navigate(m_host.serverUrl() + QStringLiteral("softapp/Works_x/hxshow?housename=")
                        + addressValue(package)
                        + QStringLiteral("&UserName=") + addressValue(m_host.userName()) + QStringLiteral("&PicID=")
                        + (work.isNull() ? QString() : QStringLiteral("&HousesID=") + addressValue(work.id)));
}

void HouseUnitView::openPersonalSite(const QString& role)
{
    // Role "20" and user "u1" give "designer/detail/u1" below the server. The list page stays
    // loaded, as the site opens outside the dialog.
    m_host.openInDesktopBrowser(
        QUrl(m_host.serverUrl() + personalSitePath(role) + addressValue(m_host.userName())));
}

} // namespace Zel
