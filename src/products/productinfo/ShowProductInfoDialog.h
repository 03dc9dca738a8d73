// The product information dialog: one catalogue product in detail (large
// picture, name, price, brand, size, type), a strip of up to four
// thumbnails of the list it belongs to, paged by four with "<<" and ">>",
// a quantity field, a shopping-cart button and a button that puts the
// current product in the place of the models selected in the 3D scene.
// The records belong to the catalogue library; the dialog only reads them.
#pragma once

#include <ZelDataInterface.h>

#include <QDialog>
#include <QString>

#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Zel {

class HClickedLabel;
class SceneSession;

class ShowProductInfoDialog : public QDialog
{
    Q_OBJECT
public:
    // programFolder: where "Cat_list/ScalePic/" lies.
    ShowProductInfoDialog(SceneSession& session, const QString& programFolder, QWidget* parent = nullptr);
    ~ShowProductInfoDialog() override;

    // Shows page `page` (four products a page) of the list; false, with
    // nothing changed, for an empty list or a page beyond it.
    bool showProducts(const std::vector<CatalogProduct*>& products, int page);

    CatalogProduct* currentProduct() const { return m_current; }
    int page() const { return m_page; }
    HClickedLabel* thumbnail(int i) const { return m_thumbnails[static_cast<std::size_t>(i)]; }
    HClickedLabel* selectedThumbnail() const { return m_selected; }
    // The form's widgets, by their names.
    QLabel* bigPicture() const { return m_bigScale; }
    QLabel* nameLabel() const { return m_id; }
    QLabel* priceLabel() const { return m_price; }
    QLabel* brandLabel() const { return m_brand; }
    QLabel* sizeLabel() const { return m_guige; }
    QLabel* typeLabel() const { return m_leixing; }
    QLineEdit* quantityField() const { return m_quantity; }
    QPushButton* leftButton() const { return m_left; }
    QPushButton* rightButton() const { return m_right; }
    QPushButton* buyButton() const { return m_buy; }
    QPushButton* shopButton() const { return m_shop; }

    // The price as the dialog shows it: "￥" and the price in general
    // number format (at most six significant digits).
    static QString priceText(float price);

public slots:
    void PushShopCar();
    void replaceProduct();
    void labelClick(HClickedLabel* label);
    void leftClick();
    void rightClick();

private:
    void buildForm();
    void showDetails(CatalogProduct* product);
    QString picturePath(const CatalogProduct* product) const;

    SceneSession& m_session;
    QString m_programFolder;
    CatalogProduct* m_current = nullptr;
    HClickedLabel* m_selected = nullptr;
    int m_page = 0;
    std::array<HClickedLabel*, 4> m_thumbnails{};
    std::vector<CatalogProduct*> m_products;

    QLabel* m_name = nullptr;
    QLabel* m_bigScale = nullptr;
    QLabel* m_id = nullptr;
    QLabel* m_price = nullptr;
    QLabel* m_brand = nullptr;
    QLabel* m_guige = nullptr;
    QLabel* m_leixing = nullptr;
    QLabel* m_unit = nullptr;
    QLineEdit* m_quantity = nullptr;
    QPushButton* m_left = nullptr;
    QPushButton* m_right = nullptr;
    QPushButton* m_buy = nullptr;
    QPushButton* m_shop = nullptr;
    std::array<QLabel*, 4> m_smallPictures{};
};

} // namespace Zel
