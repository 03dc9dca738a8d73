// The drawing toolbox beside the plan: tool buttons for rooms, wall lines,
// doors, windows and the ruler, and a page of plan backgrounds. A click sets
// the plan scene's item type and mode; an inserted item unchecks its tool.
#pragma once

#include <QObject>
#include <QPointer>
#include <QPixmap>
#include <QString>
#include <QToolBox>

class QAbstractButton;
class QButtonGroup;
class QWidget;

namespace Zel {

class DiagramItems;
class DiagramScene;

// A picture of the plan's toolbox by its resource name; drawn here when the
// program's resources do not hold it.
QPixmap planPicture(const QString& name);

class PlanToolbox : public QObject
{
    Q_OBJECT
public:
    PlanToolbox(DiagramScene* scene, QObject* parent = nullptr);
    ~PlanToolbox() override;

    // The toolbox widget (no parent until a layout takes it).
    QToolBox* toolBox() const { return m_toolBox; }
    QButtonGroup* buttonGroup() const { return m_buttonGroup; }
    QButtonGroup* backgroundButtonGroup() const { return m_backgroundGroup; }

    // The mode a tool id selects.
    static int modeForTool(int id);
    // The background picture a background button's text selects.
    static QString backgroundFor(const QString& text);
    // The plan's background before any background button is chosen.
    static QString startBackground();

    QWidget* createCellWidget(const QString& text, const QString& picture, int id);
    QWidget* createBackgroundCellWidget(const QString& text, const QString& picture);

public slots:
    void buttonGroupClicked(int id);
    void backgroundButtonGroupClicked(QAbstractButton* button);
    void itemInserted(Zel::DiagramItems* item);
    // Back to the start: no tool and no background button checked, the
    // plan on its start background.
    void startOver();

private:
    DiagramScene* m_scene = nullptr;
    QButtonGroup* m_buttonGroup = nullptr;
    QButtonGroup* m_backgroundGroup = nullptr;
    // Placed in the window's layout, the widget may go before this object.
    QPointer<QToolBox> m_toolBox;
};

} // namespace Zel
