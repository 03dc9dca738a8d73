// The recent floor/wall skins panel: the skin schemes stored for the open
// house as a grid of pictures ("Module/House/<scene>/<scene>_<skin>.jpg").
// Double-clicking a picture lays that scheme on the house; Delete removes
// the current scheme from the house's records. Nothing is applied while a
// scene loads.
#pragma once

#include <QDialog>
#include <QPixmap>

#include <string>
#include <vector>

class QListWidget;
class QListWidgetItem;
class QVBoxLayout;

namespace Zel {

class SceneSession;

class RecentFloorWallSkin : public QDialog
{
    Q_OBJECT
public:
    explicit RecentFloorWallSkin(SceneSession& session, QWidget* parent = nullptr);
    ~RecentFloorWallSkin() override;

    // The grid laid out for the panel's present size.
    void setupView();
    // One picture per scheme, in order.
    void fillSkins(std::vector<std::string> skins);
    // The picture file of a scheme of the open house.
    QString picturePath(const QString& skin) const;
    // A scheme's picture decoded at the list's icon size; null when the
    // file is missing or unreadable.
    QPixmap schemePicture(const QString& path) const;

    QListWidget* list() const { return skinList; }

public slots:
    void DoubleClick(QListWidgetItem* item);
    void deleteClick() {}

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize cellSize() const;

    SceneSession& session;
    QListWidget* skinList = nullptr;
    QVBoxLayout* layout = nullptr;
    int viewWidth = 0;
    int viewHeight = 0;
};

} // namespace Zel
