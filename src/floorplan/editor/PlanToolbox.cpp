/*
 * Builds the two-page tool panel beside the plan and turns its clicks into state on the plan
 * scene. The constructor makes the button groups, then the cells that join them, and connects to
 * the scene's itemInserted signal. A tool click hands the scene the tool id as item type together
 * with the mode from modeForTool, and an inserted item puts the scene back to panning. A
 * background click goes from the button's text through backgroundFor and planPicture to the
 * scene's brush. Without a scene the buttons still check and uncheck, but nothing is drawn or
 * selected.
 */
#include "PlanToolbox.h"

#include "DiagramScene.h"

#include <QButtonGroup>
#include <QGraphicsView>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QToolBox>
#include <QToolButton>

namespace Zel {

QPixmap planPicture(const QString& name)
{
    QPixmap loaded(name);
    if (!loaded.isNull())
        return loaded;
    // Only the part after the last slash picks the drawing, so ":/2Ddraw/door.png" becomes
    // "door.png". A name that matches no branch below comes back as a plain white icon, not as a
    // null pixmap.
    const QString base = name.section('/', -1);
    if (base.startsWith("background")) {
        // Grid backgrounds: 20-pixel cells on a tinted or plain ground.
        QPixmap p(100, 100);
        const QColor ground = base == "background1.png" ? QColor(225, 235, 250)
                              : base == "background3.png" ? QColor(220, 220, 220)
                                                          : QColor(Qt::white);
        p.fill(ground);
        if (base != "background4.png") {
            QPainter painter(&p);
            painter.setPen(base == "background1.png" ? QColor(120, 150, 220) : QColor(170, 170, 170));
            // Lines run at 0, 20, 40, 60 and 80, with none at 99. Used as a repeating brush, the
            // next tile's line at 0 closes the last cell, so the grid stays even across the seam.
            for (int k = 0; k < 100; k += 20) {
                painter.drawLine(k, 0, k, 99);
                painter.drawLine(0, k, 99, k);
            }
        }
        return p;
    }
    // Tool icons: a simple drawing of what the tool makes.
    QPixmap p(64, 64);
    p.fill(Qt::white);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 70, 160), 4));
    if (base == "pen3.png")
        painter.drawPolygon(QPolygonF({{10, 12}, {54, 12}, {54, 36}, {32, 36}, {32, 54}, {10, 54}}));
    else if (base == "pen1.png")
        painter.drawPolyline(QPolygonF({{8, 50}, {32, 50}, {32, 14}, {56, 14}}));
    else if (base == "door.png") {
        painter.drawLine(8, 54, 56, 54);
        // Qt takes arc angles in sixteenths of a degree. The circle has its centre at (50, 54) and
        // radius 36, so this quarter runs from (50, 18) to (14, 54) and meets the tip of the line
        // drawn next.
        painter.drawArc(QRectF(14, 18, 72, 72), 90 * 16, 90 * 16);
        painter.drawLine(50, 54, 50, 18);
    } else if (base == "window.png") {
        painter.drawRect(12, 18, 40, 28);
        painter.drawLine(32, 18, 32, 46);
    } else if (base == "biaochi.png") {
        painter.drawLine(6, 40, 58, 40);
        // Seven ticks from x = 6 to x = 54. Every second one (6, 22, 38, 54) is 16 pixels long,
        // the others 8.
        for (int x = 6; x <= 58; x += 8)
            painter.drawLine(x, 40, x, (x - 6) % 16 == 0 ? 24 : 32);
    }
    return p;
}

PlanToolbox::PlanToolbox(DiagramScene* scene, QObject* parent) : QObject(parent), m_scene(scene)
{
    m_buttonGroup = new QButtonGroup(this);
    // buttonGroupClicked does the exclusion by hand. An exclusive group would keep its last button
    // checked, and itemInserted could not uncheck the tool just used.
    m_buttonGroup->setExclusive(false);
    connect(m_buttonGroup, QOverload<int>::of(&QButtonGroup::buttonClicked), this, &PlanToolbox::buttonGroupClicked);

    auto* layout = new QGridLayout;
    // The cell helpers add their button to a member group, so each group must be created before
    // its first cell.
    layout->addWidget(createCellWidget(QString::fromUtf8("画多边形1"), ":/2Ddraw/pen3.png", DiagramPolygon), 0, 0);
    layout->addWidget(createCellWidget(QString::fromUtf8("画线1"), ":/2Ddraw/pen1.png", DiagramWall), 0, 1);
    layout->addWidget(createCellWidget(QString::fromUtf8("门"), ":/2Ddraw/door.png", DiagramDoor), 1, 0);
    layout->addWidget(createCellWidget(QString::fromUtf8("窗"), ":/2Ddraw/window.png", DiagramWindow), 1, 1);
    layout->addWidget(createCellWidget(QString::fromUtf8("标尺"), ":/2Ddraw/biaochi.png", DiagramRuler), 2, 0);
    // The empty row and column take the spare space, which keeps the cells together at the top
    // left.
    layout->setRowStretch(3, 10);
    layout->setColumnStretch(2, 10);
    auto* itemWidget = new QWidget;
    itemWidget->setLayout(layout);

    m_backgroundGroup = new QButtonGroup(this);
    connect(m_backgroundGroup, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &PlanToolbox::backgroundButtonGroupClicked);
    auto* backgroundLayout = new QGridLayout;
    backgroundLayout->addWidget(createBackgroundCellWidget(tr("Blue Grid"), ":/2Ddraw/background1.png"), 0, 0);
    backgroundLayout->addWidget(createBackgroundCellWidget(tr("White Grid"), ":/2Ddraw/background2.png"), 0, 1);
    backgroundLayout->addWidget(createBackgroundCellWidget(tr("Gray Grid"), ":/2Ddraw/background3.png"), 1, 0);
    backgroundLayout->addWidget(createBackgroundCellWidget(tr("No Grid"), ":/2Ddraw/background4.png"), 1, 1);
    backgroundLayout->setRowStretch(2, 10);
    backgroundLayout->setColumnStretch(2, 10);
    auto* backgroundWidget = new QWidget;
    backgroundWidget->setLayout(backgroundLayout);

    m_toolBox = new QToolBox;
    m_toolBox->setSizePolicy(QSizePolicy(QSizePolicy::Maximum, QSizePolicy::Ignored));
    m_toolBox->setMinimumWidth(itemWidget->sizeHint().width());
    m_toolBox->addItem(itemWidget, QString::fromUtf8("基本图元"));
    m_toolBox->addItem(backgroundWidget, QString::fromUtf8("背景色"));

    if (m_scene)
        connect(m_scene, &DiagramScene::itemInserted, this, &PlanToolbox::itemInserted);
}

// The guarded pointer turns null when a parent has already destroyed the widget, so it is not
// deleted twice.
PlanToolbox::~PlanToolbox()
{
    // The toolbox belongs to a layout once placed; otherwise it is ours.
    if (m_toolBox && !m_toolBox->parent())
        delete m_toolBox;
}

// The id serves as the button's key in the group and as the scene's item type, so itemInserted can
// find the button again from the item's own type. The returned cell has no parent until the caller
// puts it in a layout.
QWidget* PlanToolbox::createCellWidget(const QString& text, const QString& picture, int id)
{
    auto* button = new QToolButton;
    button->setIcon(QIcon(planPicture(picture)));
    button->setIconSize(QSize(64, 64));
    button->setCheckable(true);
    button->setFixedSize(70, 70);
    m_buttonGroup->addButton(button, id);
    auto* layout = new QGridLayout;
    layout->addWidget(button, 0, 0, Qt::AlignHCenter);
    layout->addWidget(new QLabel(text), 1, 0, Qt::AlignCenter);
    auto* widget = new QWidget;
    widget->setLayout(layout);
    return widget;
}

QWidget* PlanToolbox::createBackgroundCellWidget(const QString& text, const QString& picture)
{
    auto* button = new QToolButton;
    // This text is the key that backgroundFor compares on a click. The visible caption is the
    // separate label below.
    button->setText(text);
    button->setIcon(QIcon(planPicture(picture)));
    button->setIconSize(QSize(64, 64));
    button->setCheckable(true);
    m_backgroundGroup->addButton(button);
    auto* layout = new QGridLayout;
    layout->addWidget(button, 0, 0, Qt::AlignHCenter);
    layout->addWidget(new QLabel(text), 1, 0, Qt::AlignCenter);
    auto* widget = new QWidget;
    widget->setLayout(layout);
    return widget;
}

// Tools without a drawing mode of their own fall to InsertItem: id 4 gives DrawWall, while id 7
// gives InsertItem.
int PlanToolbox::modeForTool(int id)
{
    switch (id) {
    case 2:
        return DiagramScene::DrawPolygon;
    case 3:
        return DiagramScene::DrawPolygonFree;
    case 4:
        return DiagramScene::DrawWall;
    case 5:
        return DiagramScene::DrawWallFree;
    case 9:
        return DiagramScene::MeasureRuler;
    default:
        return DiagramScene::InsertItem;
    }
}

// The texts are translated again at each call, so they match only while the language is the one
// the buttons were made in. Text that matches none of the three, "No Grid" included, gives the
// ground without lines.
QString PlanToolbox::backgroundFor(const QString& text)
{
    if (text == tr("Blue Grid"))
        return ":/2Ddraw/background1.png";
    if (text == tr("White Grid"))
        return ":/2Ddraw/background2.png";
    if (text == tr("Gray Grid"))
        return ":/2Ddraw/background3.png";
    return ":/2Ddraw/background4.png";
}

QString PlanToolbox::startBackground()
{
    return QStringLiteral(":/2Ddraw/background2.png");
}

void PlanToolbox::startOver()
{
    for (QButtonGroup* group : {m_buttonGroup, m_backgroundGroup}) {
        // An exclusive group keeps one button checked unless told otherwise.
        const bool exclusive = group->exclusive();
        // The two groups differ in this setting, so it is saved and put back for each one.
        // Unchecking by code sends no click signal, so the click handlers do not run here.
        group->setExclusive(false);
        for (QAbstractButton* button : group->buttons())
            button->setChecked(false);
        group->setExclusive(exclusive);
    }
    if (!m_scene)
        return;
    m_scene->setBackgroundBrush(QBrush(planPicture(startBackground())));
    m_scene->update();
}

void PlanToolbox::buttonGroupClicked(int id)
{
    for (QAbstractButton* button : m_buttonGroup->buttons())
        if (m_buttonGroup->button(id) != button)
            button->setChecked(false);
    if (!m_scene)
        return;
    // The same id sets both values: 2 makes the item type 2 and the mode DrawPolygon.
    m_scene->setItemType(id);
    m_scene->setMode(modeForTool(id));
}

void PlanToolbox::backgroundButtonGroupClicked(QAbstractButton* button)
{
    if (!button)
        return;
    for (QAbstractButton* other : m_backgroundGroup->buttons())
        if (other != button)
            other->setChecked(false);
    if (!m_scene)
        return;
    m_scene->setBackgroundBrush(QBrush(planPicture(backgroundFor(button->text()))));
    m_scene->update();
    if (m_scene->view)
        m_scene->view->update();
}

void PlanToolbox::itemInserted(DiagramItems* item)
{
    if (!m_scene || !item)
        return;
    // Each use of a tool ends with its item; the user picks the tool again for the next one.
    m_scene->setMode(DiagramScene::Pan);
    // The lookup gives null for an item type that has no button in the toolbox, and then there is
    // nothing to uncheck.
    if (QAbstractButton* button = m_buttonGroup->button(item->diagramType()))
        button->setChecked(false);
}

} // namespace Zel
