// The undo list of one scene: the records of the edits the user can take
// back, the cursor between the records applied and those an undo took back,
// and the position the scene was last saved at. It keeps and steps the
// records; applying one to the scene is the job of the function it is given
// (the editing controller's UndoPlayer). The scene's document owns it (a
// fresh one per scene) and the scene's controller borrows it. No Qt, no
// scene.
#pragma once

#include "Operate.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

namespace ZelCore {

class UndoList
{
public:
    // Applies a record to the scene: its before-state (undoing true) or
    // its after-state again.
    using Apply = std::function<void(Operate& record, bool undoing)>;

    // At most this many records are kept; the oldest go first.
    static constexpr std::size_t kMaxRecords = 20;

    explicit UndoList(Apply apply);
    // The controller that borrows the list gives its function, and takes it
    // back (empty) when it goes; without one an undo or a redo only moves
    // the cursor.
    void setApply(Apply apply) { m_apply = std::move(apply); }
    UndoList(const UndoList&) = delete;
    UndoList& operator=(const UndoList&) = delete;

    // A record joins the list (or the step being gathered): the records an
    // undo took back go, and the oldest beyond 19; the cursor points at it.
    void add(std::unique_ptr<Operate> record);
    // Drops the records an undo took back and the oldest beyond 19, as a new
    // record would (an edit that ends without a record still ends the
    // redo).
    void makeRoom();
    // Until endStep, the records added become the parts of one step; a step
    // without parts is dropped.
    void beginStep(OperateCompound::Purpose purpose, const std::string& name);
    void endStep();

    // Takes the last applied record back / applies the next one again;
    // nothing when there is none.
    void undo();
    void redo();

    // The record the next undo takes back and the one the next redo applies
    // again; null when there is none.
    const Operate* nextUndoRecord() const;
    const Operate* nextRedoRecord() const;
    // The record at the cursor: the one the last undo took back or the last
    // one applied; null when none.
    const Operate* cursorRecord() const;
    bool lastWasUndo() const { return m_lastWasUndo; }
    const std::list<std::unique_ptr<Operate>>& records() const { return m_records; }

    // The scene's state as the list sees it: the serial of the last record
    // applied (or of the state before the first record listed). Equal
    // positions are the same state of the scene.
    std::uint64_t position() const;
    // The scene was saved in the state it is in now. A new list starts at
    // its saved position.
    void markSaved() { m_savedPosition = position(); }
    // The scene is in the state it was saved in, as far as the list knows
    // (an undo back to it counts; a redo past it does not).
    bool atSaved() const { return position() == m_savedPosition; }
    // Called after every change of the position (a record joined, an undo,
    // a redo).
    void setListener(std::function<void()> listener) { m_listener = std::move(listener); }

private:
    void positionChanged();

    Apply m_apply;
    std::list<std::unique_ptr<Operate>> m_records;
    std::list<std::unique_ptr<Operate>>::iterator m_cursor;
    bool m_lastWasUndo = false;
    // Serials of the records: the last one given, the state before the
    // first listed record, the state last saved.
    std::uint64_t m_lastSerial = 0;
    std::uint64_t m_base = 0;
    std::uint64_t m_savedPosition = 0;
    std::function<void()> m_listener;
    std::unique_ptr<OperateCompound> m_openStep;
};

} // namespace ZelCore
