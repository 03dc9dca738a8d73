#include "SceneDocument.h"

#include "UndoList.h"

namespace Zel {

extern const char* const kUntitledSceneName;

SceneDocument::SceneDocument(QObject* parent) : QObject(parent) {}

SceneDocument::~SceneDocument() = default;

QString SceneDocument::title() const
{
    return m_name.isEmpty() || m_naming == Naming::Untitled ? QString::fromUtf8(kUntitledSceneName) : m_name;
}

bool SceneDocument::isModified() const
{
    if (m_panelChanged || m_neverSaved)
        return true;
    return m_undo && !m_undo->atSaved();
}

void SceneDocument::panelEdited()
{
    m_panelChanged = true;
    noteModified();
}

void SceneDocument::lightsEdited()
{
    panelEdited();
    emit lightsChanged();
}

void SceneDocument::skinsLaid()
{
    panelEdited();
    emit skinsChanged();
}

void SceneDocument::houseGenerated()
{
    m_generated = true;
    m_neverSaved = true;
    noteModified();
}

void SceneDocument::selectionEdited()
{
    emit selectionChanged();
}

void SceneDocument::markSaved()
{
    m_panelChanged = false;
    m_neverSaved = false;
    if (m_undo)
        m_undo->markSaved();
    emit saved(m_file);
    noteModified();
}

void SceneDocument::reset(const QString& file, const QString& name, Naming naming)
{
    m_file = file;
    m_name = name;
    m_naming = naming;
    m_panelChanged = false;
    m_generated = false;
    m_neverSaved = naming == Naming::Untitled && !file.isEmpty();
    noteModified();
}

ZelCore::UndoList& SceneDocument::startUndoList()
{
    m_undo = std::make_unique<ZelCore::UndoList>(ZelCore::UndoList::Apply());
    m_undo->setListener([this] { undoMoved(); });
    return *m_undo;
}

void SceneDocument::endUndoList()
{
    m_undo.reset();
}

void SceneDocument::undoMoved()
{
    noteModified();
}

void SceneDocument::noteModified()
{
    emit changed();
    const bool modified = isModified();
    if (modified != m_lastModified) {
        m_lastModified = modified;
        emit modifiedChanged(modified);
    }
}

} // namespace Zel
