// The material copy palette: a small skinned dialog holding up to four
// copied materials as 64 x 64 icons. Clicking an icon chooses that copy for
// pasting onto the surfaces the user clicks next in the 3D view.
//
// The palette keeps its own copies of the copied records (entity name,
// sub-entity index, material and effect values), so a copy never points
// into a record the scene has deleted; the copies of a deleted object are
// dropped.
#pragma once

#include "EditorModes.h"
#include "ZelSceneRecords.h"

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QPoint>

#include <optional>
#include <vector>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace Zel {

class SceneSession;

class EffectCopyView : public QDialog
{
    Q_OBJECT
public:
    explicit EffectCopyView(SceneSession& session, QWidget* parent = nullptr);
    ~EffectCopyView() override;

    // Copies a material: its icon joins the palette (the oldest of four
    // leaves), or, when already there, is selected again.
    void addMaterial(const ZelCore::ZelEntityEffect& record);
    // Drops every copy of the object's material.
    void removeCopy(const QString& entityName);
    // Empties and hides the palette and ends the copy and paste modes.
    void clearCopies();
    // The copy chosen for pasting; null when none is.
    const ZelCore::ZelEntityEffect* currentCopy() const;

    static void setButtonImages(QPushButton* button, const QString& normal, const QString& hover,
                                const QString& pressed);

    // What the palette shows, for the window and the tests.
    int copyCount() const { return static_cast<int>(copies.size()); }
    const ZelCore::ZelEntityEffect& copyAt(int i) const { return copies[static_cast<size_t>(i)]; }
    QListWidget* iconList() const { return copyList; }
    QListWidgetItem* itemAt(int i) const { return copyItems.value(i); }

signals:
    // The main window's paint mode: paste after a click on an icon, none
    // when the palette is emptied or closed.
    void paintModeRequested(Zel::PaintMode mode);

public slots:
    void listItemClicked(QListWidgetItem* item);

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // The icon of a copy, or nullopt when the material has no texture to show.
    std::optional<QPixmap> iconOf(const ZelCore::ZelEntityEffect& record) const;
    void removeAt(int position);
    void setArrowCursor();

    SceneSession& session;
    QPushButton* closeButton = nullptr;
    QPixmap background;
    QListWidget* copyList = nullptr;
    QList<QListWidgetItem*> copyItems;
    std::vector<ZelCore::ZelEntityEffect> copies;
    // Position of the chosen copy in copies; -1 when none is chosen.
    int currentIndex = -1;
    QPoint dragOffset;
    QPixmap defaultIcon;
};

} // namespace Zel
