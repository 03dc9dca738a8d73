// The web shop ("网络产品列表"): the service's product pages of the signed-in
// user in the embedded browser. A product chosen on a page becomes the
// current resource of the scene's editing controller: dragged into the 3D
// view (the view calls openProductLink and places it like a product of the
// product panel), or through a replace link ("#?type=replace") the page
// moves to, which replaces the selected models with it. A product missing
// on disk is placed as the placeholder and fetched by the download queue.
//
// Links are taken only from the service's own origin, and their class and
// file names only when they are plain names.
#pragma once

#include "PageFrameDialog.h"

#include <QString>

class QPushButton;

namespace Zel {

class CMyWebBrowser;
class PageLoadGuard;
class SceneSession;
class ShellServices;
struct ProductLink;

class WebViewer : public PageFrameDialog {
    Q_OBJECT
public:
    WebViewer(ShellServices& account, SceneSession& session, QWidget* parent = nullptr);
    ~WebViewer() override;

    // Makes the linked product the current resource of the editing
    // controller; false (and logged) when the link is refused or no scene
    // is open.
    bool openProductLink(const QString& url);
    // A service page moved to `address`. When it is a replace link
    // ("#?type=replace", not of a module), the product the link itself
    // names becomes the current resource and replaces every selected model
    // that is not a placeholder, at its place, scale and turn, as one undo
    // step (OperateObject::replaceSelected; nothing unless the product is a
    // model). With nothing selected the user is told so and nothing changes.
    void replaceSelectedProducts(const QString& address);

    // A drag of a link from this dialog is under way in the 3D view.
    bool dragFromWeb() const { return m_dragFromWeb; }
    void setDragFromWeb(bool on) { m_dragFromWeb = on; }

    QString homeUrl() const { return m_homeUrl; }
    CMyWebBrowser* browser() const { return m_browser; }
    // Puts the program's own page in place of a page that cannot be loaded.
    PageLoadGuard* loadGuard() const { return m_loadGuard; }
    QPushButton* closeButton() const { return m_closeButton; }
    QPushButton* homeButton() const { return m_homeButton; }

public slots:
    // Shows the page (the window shows the dialog).
    void openNet();
    // A loaded page address of the service (replaceSelectedProducts).
    void getProductName(const QString& address);
    // The shop's home page again, for the current server and user.
    void backToHome();

protected:

private:
    // Makes the product of `link` the current resource; `address` is the
    // page address it came with, which must be the service's.
    bool takeProduct(const QString& address, const QString& link);

    ShellServices& m_account;
    SceneSession& m_session;
    CMyWebBrowser* m_browser = nullptr;
    PageLoadGuard* m_loadGuard = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_homeButton = nullptr;
    QString m_homeUrl;
    bool m_dragFromWeb = false;
};

} // namespace Zel
