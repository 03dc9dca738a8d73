// The recent floor/wall skins panel: the skin schemes stored for the open
// house as a grid of pictures (the house's "<house>_<skin>.jpg" beside its
// scene file).
// A scheme without a picture of its own shows a drawn placeholder with its
// name. Double-clicking a picture lays that scheme on the house and says
// what came of it (laid, already the look shown, or not laid); Delete
// removes the current scheme from the house's records. Nothing is applied
// while a scene loads.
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
    // What a scheme without a picture shows: a plain cell of the icon size
    // with a house outline and "暂无预览图".
    QPixmap placeholderPicture() const;

    QListWidget* list() const { return skinList; }

signals:
    // A line for the window's status bar: what laying a scheme came to.
    void statusMessage(const QString& text);

public slots:
    void DoubleClick(QListWidgetItem* item);
    // Does nothing and nothing connects it; it stays because the panel's
    // documented slots name it.
    void deleteClick() {}

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A scheme's picture; its cell in the grid is as large and has a line
    // more for the scheme's name.
    QSize cellSize() const;
    QSize gridSize() const;

    SceneSession& session;
    QListWidget* skinList = nullptr;
    QVBoxLayout* layout = nullptr;
    int viewWidth = 0;
    int viewHeight = 0;
};

} // namespace Zel
