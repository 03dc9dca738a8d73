// The scene tree panel: the tree of scene objects. Selecting rows toggles
// the named objects in the 3D view's selection; Delete deletes the first
// object selected in the view once the user answers Yes to the question,
// with one undo record (none when the answer is No).
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace Zel {

class SceneSession;
class SceneTreeWidget;

class SceneViewWidget : public QWidget
{
    Q_OBJECT
public:
    // ask shows a Yes/No question and returns true for Yes.
    using Question = std::function<bool(const QString& text)>;

    SceneViewWidget(SceneSession& session, Question ask, QWidget* parent = nullptr);

    // The first row under the top-level row with that name goes.
    void removeSceneItem(const QString& name);
    // Deletes the first object selected in the 3D view, after the question.
    void deleteSelectedObject();

    SceneTreeWidget* sceneTree() const { return tree; }

public slots:
    void selectionChanged();

private:
    SceneSession& session;
    Question ask;
    SceneTreeWidget* tree = nullptr;
};

} // namespace Zel
