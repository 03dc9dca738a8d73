/*
 * Shows catalogue records in a fixed-size dialog with a detail area and a strip of four clickable
 * thumbnails. showProducts stores the list, fills the strip for one page and makes that page's
 * first product current; the paging buttons call it again with the stored list. A thumbnail press
 * goes to labelClick, which changes the current product within the page. Both fill the text fields
 * through showDetails. The record pointers are kept between calls without being owned, so the
 * records must live as long as the dialog may use them.
 */
#include "ShowProductInfoDialog.h"

#include "HClickedLabel.h"
#include "MessageBoxes.h"
#include "OgreEditorSystem.h"
#include "OperateObject.h"
#include "SceneSession.h"

#include <PlainFileName.h>
#include <ZelPlatform.h>

#include <QDoubleValidator>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

namespace Zel {

namespace {

const char* const kPictureFolder = "Cat_list/ScalePic/";

QFont captionFont()
{
    QFont f(QString::fromUtf8("微软雅黑"), 10);
    f.setBold(true);
    return f;
}

QFont valueFont()
{
    return QFont(QString::fromUtf8("微软雅黑"), 11);
}

// A grid of a caption label and its value label at the given place.
QLabel* captionRow(QWidget* parent, const QRect& place, const char* caption, QLabel*& captionLabel)
{
    // The box belongs to the parent and both labels belong to the box, so callers delete nothing.
    // The stretch on column 1 gives the spare width to the value, and the caption label goes back
    // through the reference parameter.
    auto* box = new QWidget(parent);
    box->setGeometry(place);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    captionLabel = new QLabel(QString::fromUtf8(caption), box);
    captionLabel->setFont(captionFont());
    auto* value = new QLabel(box);
    value->setFont(valueFont());
    grid->addWidget(captionLabel, 0, 0);
    grid->addWidget(value, 0, 1);
    grid->setColumnStretch(1, 5);
    return value;
}

// Record fields are read as UTF-8 here; a null pointer gives a null QString.
QString text(const char* field)
{
    return QString::fromUtf8(field);
}

} // namespace

ShowProductInfoDialog::ShowProductInfoDialog(SceneSession& session, const QString& programFolder, QWidget* parent)
    : QDialog(parent),
      m_session(session),
      m_programFolder(programFolder.isEmpty() ? QString::fromStdString(ZelPlatform::programFolder()) : programFolder)
{
    // Has to run first: the lines below use the widgets it creates. The fixed size set next
    // replaces the 600 by 600 maximum from the form.
    buildForm();
    setFixedSize(581, 417);
    setWindowIcon(QIcon(QStringLiteral(":/icons/icon.ico")));
    m_name->hide();
    m_unit->hide();
    // These plain labels lie on the same four rectangles as the clickable thumbnails made below,
    // so they stay hidden and the thumbnails take their place.
    for (QLabel* small : m_smallPictures)
        small->hide();
    // The range is 2 to 9999 with up to two decimals. The field owns its validator.
    m_quantity->setValidator(new QDoubleValidator(2, 9999, 2, m_quantity));
    const QRect places[4] = {{50, 361, 48, 39}, {104, 361, 48, 39}, {158, 361, 48, 39}, {212, 361, 47, 39}};
    for (int i = 0; i < 4; ++i) {
        auto* label = new HClickedLabel(QString(), this);
        label->setObjectName(QStringLiteral("labelPic%1").arg(i + 1));
        label->setGeometry(places[i]);
        label->setAlignment(Qt::AlignCenter);
        label->setFrameShape(i == 0 ? QFrame::StyledPanel : QFrame::NoFrame);
        // All four thumbnails share one slot; the label passed with the signal tells it which one
        // was pressed.
        connect(label, &HClickedLabel::Clicked, this, &ShowProductInfoDialog::labelClick);
        m_thumbnails[static_cast<std::size_t>(i)] = label;
    }
    connect(m_buy, &QPushButton::clicked, this, &ShowProductInfoDialog::replaceProduct);
    connect(m_shop, &QPushButton::clicked, this, &ShowProductInfoDialog::PushShopCar);
    connect(m_left, &QPushButton::clicked, this, &ShowProductInfoDialog::leftClick);
    connect(m_right, &QPushButton::clicked, this, &ShowProductInfoDialog::rightClick);
}

ShowProductInfoDialog::~ShowProductInfoDialog() = default;

void ShowProductInfoDialog::buildForm()
{
    setObjectName(QStringLiteral("ShowProductInfo"));
    setWindowTitle(QString::fromUtf8("产品信息"));
    resize(581, 417);
    setMaximumSize(600, 600);
    setFont(QFont(QString::fromUtf8("华文中宋"), 10));
    // The second background-color overrides the first, so the dialog is white.
    setStyleSheet(QStringLiteral("background-color: rgb(255, 0, 0);\nbackground-color: rgb(255, 255, 255);"));

    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("label_name"));
    m_name->setGeometry(10, 10, 531, 31);
    m_bigScale = new QLabel(this);
    m_bigScale->setObjectName(QStringLiteral("label_BigScale"));
    m_bigScale->setGeometry(20, 50, 311, 291);
    m_bigScale->setAlignment(Qt::AlignCenter);
    m_bigScale->setFrameShape(QFrame::NoFrame);

    // Only receives the caption label of each row below; its value is overwritten by the next call
    // and not used.
    QLabel* caption = nullptr;
    m_id = captionRow(this, {340, 60, 231, 22}, "名   称:", caption);
    m_id->setObjectName(QStringLiteral("label_ID"));
    m_price = captionRow(this, {340, 110, 231, 28}, "价   格:", caption);
    m_price->setObjectName(QStringLiteral("label_price"));
    QFont priceFont = valueFont();
    priceFont.setPointSize(14);
    priceFont.setBold(true);
    // Replaces the font captionRow gave the value, so this has to follow that call.
    m_price->setFont(priceFont);
    m_price->setStyleSheet(QStringLiteral("color: rgb(255, 85, 0);"));
    m_brand = captionRow(this, {340, 160, 231, 22}, "品   牌:", caption);
    m_brand->setObjectName(QStringLiteral("label_Brand"));
    m_guige = captionRow(this, {340, 210, 231, 22}, "规   格:", caption);
    m_guige->setObjectName(QStringLiteral("label_guige"));
    m_leixing = captionRow(this, {340, 260, 231, 22}, "类   型:", caption);
    m_leixing->setObjectName(QStringLiteral("label_leixing"));

    auto* quantityBox = new QWidget(this);
    quantityBox->setGeometry(339, 310, 141, 22);
    auto* grid = new QGridLayout(quantityBox);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* quantityCaption = new QLabel(QString::fromUtf8("数   量:"), quantityBox);
    quantityCaption->setFont(captionFont());
    m_quantity = new QLineEdit(quantityBox);
    m_quantity->setObjectName(QStringLiteral("lineEdit_shuliang"));
    m_unit = new QLabel(QString::fromUtf8("个"), quantityBox);
    m_unit->setObjectName(QStringLiteral("label_danwei_2"));
    grid->addWidget(quantityCaption, 0, 0);
    grid->addWidget(m_quantity, 0, 1);
    grid->addWidget(m_unit, 0, 2);
    grid->setColumnStretch(1, 5);

    m_left = new QPushButton(QStringLiteral("<<"), this);
    m_left->setObjectName(QStringLiteral("pushButton_Left"));
    m_left->setGeometry(20, 370, 21, 21);
    m_right = new QPushButton(QStringLiteral(">>"), this);
    m_right->setObjectName(QStringLiteral("pushButton_Right"));
    m_right->setGeometry(270, 370, 21, 21);
    const QRect smallPlaces[4] = {{50, 361, 48, 39}, {104, 361, 48, 39}, {158, 361, 48, 39}, {212, 361, 47, 39}};
    for (int i = 0; i < 4; ++i) {
        auto* small = new QLabel(this);
        small->setObjectName(QStringLiteral("label_smallpic%1").arg(i + 1));
        small->setGeometry(smallPlaces[i]);
        m_smallPictures[static_cast<std::size_t>(i)] = small;
    }
    m_buy = new QPushButton(this);
    m_buy->setObjectName(QStringLiteral("pushButton_Buy"));
    m_buy->setGeometry(300, 370, 129, 38);
    m_buy->setIcon(QIcon(QStringLiteral(":/buynow.jpg")));
    m_buy->setIconSize(QSize(129, 38));
    m_buy->setCursor(Qt::PointingHandCursor);
    m_shop = new QPushButton(this);
    m_shop->setObjectName(QStringLiteral("pushButton_Shop"));
    m_shop->setGeometry(440, 370, 129, 38);
    m_shop->setIcon(QIcon(QStringLiteral(":/shopcar.jpg")));
    m_shop->setIconSize(QSize(129, 38));
    m_shop->setCursor(Qt::PointingHandCursor);
}

QString ShowProductInfoDialog::priceText(float price)
{
    // Six digits also hide the float's rounding: 0.1f widens to 0.100000001..., yet shows as
    // "￥0.1". Large prices turn to exponents: 1234567 shows as "￥1.23457e+06".
    return QString::fromUtf8("￥%1").arg(static_cast<double>(price), 0, 'g', 6);
}

QString ShowProductInfoDialog::picturePath(const CatalogProduct* product) const
{
    // The record's name is used in a path only if it is a plain file name. Otherwise the path is
    // empty, which loads as a null pixmap and makes labelClick ignore the thumbnail.
    const QString name = text(product->Thumbnail);
    if (!ZelPlatform::isPlainFileName(name.toStdString()))
        return QString();
    return m_programFolder + QLatin1Char('/') + QString::fromLatin1(kPictureFolder) + name;
}

bool ShowProductInfoDialog::showProducts(const std::vector<CatalogProduct*>& products, int page)
{
    const int size = static_cast<int>(products.size());
    // Checked before any member changes, so a refused page leaves the shown one as it was.
    // leftClick on page 0 asks for page -1 and ends here.
    if (size == 0 || page < 0 || page * 4 > size)
        return false;
    m_page = page;
    const int first = (page * 4) % size;
    // The paging slots pass m_products itself, so this can be a self-assignment, which leaves the
    // vector unchanged.
    m_products = products;
    // All four are cleared first, because a short last page fills fewer: with 6 products, page 1
    // starts at index 4 and shows only two thumbnails.
    for (HClickedLabel* label : m_thumbnails) {
        label->hide();
        label->setFrameShape(QFrame::NoFrame);
    }
    m_thumbnails[0]->setFrameShape(QFrame::StyledPanel);
    m_selected = m_thumbnails[0];
    for (int i = 0; i < 4 && first + i < size; ++i) {
        const CatalogProduct* product = m_products[static_cast<std::size_t>(first + i)];
        HClickedLabel* label = m_thumbnails[static_cast<std::size_t>(i)];
        const QString path = picturePath(product);
        const QPixmap picture(path);
        // A missing picture still gets a visible, empty thumbnail; the null check avoids scaling a
        // null pixmap.
        label->setPixmap(picture.isNull() ? QPixmap()
                                          : picture.scaled(label->size(), Qt::KeepAspectRatio, Qt::FastTransformation));
        // labelClick finds the product again by this tooltip, so it must stay exactly the product
        // name.
        label->setToolTip(text(product->ProductName));
        // This is the widget's own What's This text, used to carry the picture path to labelClick.
        label->setProperty("whatsThis", path);
        label->show();
    }
    m_current = m_products[static_cast<std::size_t>(first)];
    m_bigScale->setPixmap(QPixmap(picturePath(m_current)));
    showDetails(m_current);
    m_left->setVisible(page != 0);
    // Shown only if a product follows this page: with 9 products, page 1 gives 8 < 9 and shows it,
    // page 2 gives 12 < 9 and hides it.
    m_right->setVisible(page * 4 + 4 < size);
    return true;
}

void ShowProductInfoDialog::showDetails(CatalogProduct* product)
{
    m_id->setText(text(product->ProductName));
    m_brand->setText(text(product->pinpai));
    m_price->setText(priceText(product->UnitPrice));
    m_guige->setText(text(product->miancengcaizhi));
    m_leixing->setText(text(product->Levl_3));
    // A quantity typed for the previous product must not carry over to this one.
    m_quantity->clear();
}

void ShowProductInfoDialog::labelClick(HClickedLabel* label)
{
    // Needs both the name and the picture path that showProducts stored on the label; a thumbnail
    // lacking either does not react.
    if (!label || label->toolTip().isEmpty() || label->property("whatsThis").toString().isEmpty())
        return;
    if (m_selected)
        m_selected->setFrameShape(QFrame::NoFrame);
    // Cleared before the search, so if no record matches, no thumbnail is selected while m_current
    // keeps its old product.
    m_selected = nullptr;
    CatalogProduct* product = nullptr;
    // Searches the whole list, not just the page, and the first record with that name wins.
    for (CatalogProduct* p : m_products)
        if (p && text(p->ProductName) == label->toolTip()) {
            product = p;
            break;
        }
    if (!product)
        return;
    label->setFrameShape(QFrame::StyledPanel);
    m_selected = label;
    m_current = product;
    m_bigScale->setPixmap(QPixmap(label->property("whatsThis").toString()));
    showDetails(product);
}

void ShowProductInfoDialog::leftClick()
{
    showProducts(m_products, m_page - 1);
}

void ShowProductInfoDialog::rightClick()
{
    showProducts(m_products, m_page + 1);
}

void ShowProductInfoDialog::PushShopCar()
{
    if (!m_quantity->text().isEmpty())
        showInfoMessage(QString::fromUtf8("已加入购物车."));
}

void ShowProductInfoDialog::replaceProduct()
{
    ZelCore::OperateObject* controller = m_session.controller();
    if (!controller)
        return;
    // An empty selection is answered with a message, while a missing controller above ends the
    // slot silently.
    if (controller->selection().empty()) {
        showInfoMessage(QStringLiteral("请先在场景中选中要替换的模型，再点替换。"));
        return;
    }
    controller->replaceSelected();
}

} // namespace Zel
