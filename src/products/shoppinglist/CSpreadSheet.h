// The shopping-list popup: counts what the open scene is made of and shows
// the service's shopping-list page (products, quantities and prices) for it.
// A page that cannot be loaded gives way to the program's own page with
// 重试 (PageLoadGuard).
#pragma once

#include "SceneQuantities.h"

#include <QDialog>
#include <QPixmap>
#include <QPoint>

class QPushButton;

namespace Zel {

class CMyWebBrowser;
class PageLoadGuard;
class SceneSession;
class ShoppingListHost;

class CSpreadSheet : public QDialog
{
    Q_OBJECT
public:
    CSpreadSheet(SceneSession& session, ShoppingListHost& host, QWidget* parent = nullptr);
    ~CSpreadSheet() override;

    // Counts the scene and loads the service's shopping-list page for it.
    void requestQuote();
    // Counts the scene into packageCounts and textureAreas.
    void collectQuantities();

    const std::map<QString, int>& packageCounts() const { return m_quantities.packageCounts; }
    const std::map<QString, int>& textureAreas() const { return m_quantities.textureAreas; }
    // The address requestQuote loaded last.
    QString requestedAddress() const { return m_requested; }
    CMyWebBrowser* browser() const { return m_browser; }
    // Puts the program's own page in place of a page that cannot be loaded.
    PageLoadGuard* loadGuard() const { return m_loadGuard; }
    bool uiHandlerInstalled() const { return m_uiHandlerInstalled; }

public slots:
    // A document finished loading. The embedded browser applies the
    // program's page settings itself before the first page, so nothing has
    // to be installed and reloaded here; the first completion is noted.
    void setForUI(const QString& address);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SceneSession& m_session;
    ShoppingListHost& m_host;
    SceneQuantities m_quantities;
    CMyWebBrowser* m_browser = nullptr;
    PageLoadGuard* m_loadGuard = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPoint m_dragOffset;
    QPixmap m_background;
    QString m_requested;
    bool m_uiHandlerInstalled = false;
};

} // namespace Zel
