/*
 * Keeps the undo records in one line and steps a cursor along it, calling the given function to
 * carry out each step. The cursor alone does not tell the state: m_lastWasUndo decides whether the
 * record under it is applied or taken back, so the two must change together. New records go
 * through add, which first trims the list with makeRoom, or gather in an open step that endStep
 * hands to add as one record. With records A, B, C, two undos leave the cursor on B, taken back; a
 * redo applies B in place and the next one moves to C.
 */
#include "UndoList.h"

#include <iterator>

namespace ZelCore {

UndoList::UndoList(Apply apply) : m_apply(std::move(apply)), m_cursor(m_records.end()) {}

void UndoList::makeRoom()
{
    // A new action after undos (or after redos that stopped short of the
    // end) drops the records that were taken back: they can never be
    // re-applied after the scene has moved on.
    if (!m_records.empty()) {
        auto first = m_records.end();
        if (m_lastWasUndo)
            first = m_cursor == m_records.end() ? m_records.begin() : m_cursor;
        else if (m_cursor != m_records.end())
            first = std::next(m_cursor);
        m_records.erase(first, m_records.end());
    }
    // Stops at 19 records, so the one add appends brings the list to 20 at most.
    while (m_records.size() >= kMaxRecords) {
        // The state before the new first record is the dropped one's.
        m_base = m_records.front()->serial;
        m_records.pop_front();
    }
    m_cursor = m_records.empty() ? m_records.end() : std::prev(m_records.end());
    m_lastWasUndo = false;
}

void UndoList::add(std::unique_ptr<Operate> record)
{
    if (!record)
        return;
    if (m_openStep) {
        m_openStep->parts.push_back(std::move(record));
        return;
    }
    makeRoom();
    // Serials are not reused, so a record added after an undo cannot match a position saved
    // earlier.
    record->serial = ++m_lastSerial;
    m_records.push_back(std::move(record));
    m_cursor = std::prev(m_records.end());
    positionChanged();
}

void UndoList::beginStep(OperateCompound::Purpose purpose, const std::string& name)
{
    endStep();
    m_openStep = std::make_unique<OperateCompound>(purpose);
    m_openStep->name = name;
}

void UndoList::endStep()
{
    // Moving the step out empties m_openStep first; otherwise add would push the step into itself.
    std::unique_ptr<OperateCompound> step = std::move(m_openStep);
    if (step && !step->parts.empty())
        add(std::move(step));
}

void UndoList::undo()
{
    if (m_records.empty())
        return;
    // After an undo the cursor's record is already taken back, so the one before it is next.
    if (m_lastWasUndo) {
        if (m_cursor == m_records.begin())
            return;
        --m_cursor;
    } else if (m_cursor == m_records.end()) {
        return;
    }
    if (m_apply)
        m_apply(**m_cursor, true);
    m_lastWasUndo = true;
    positionChanged();
}

void UndoList::redo()
{
    if (m_records.empty())
        return;
    if (!m_lastWasUndo) {
        if (m_cursor == m_records.end() || std::next(m_cursor) == m_records.end())
            return;
        ++m_cursor;
    }
    if (m_apply)
        m_apply(**m_cursor, false);
    m_lastWasUndo = false;
    positionChanged();
}

const Operate* UndoList::nextUndoRecord() const
{
    if (m_records.empty())
        return nullptr;
    if (m_lastWasUndo)
        return m_cursor == m_records.begin() ? nullptr : std::prev(m_cursor)->get();
    return m_cursor == m_records.end() ? nullptr : m_cursor->get();
}

const Operate* UndoList::nextRedoRecord() const
{
    if (m_records.empty())
        return nullptr;
    if (m_lastWasUndo)
        return m_cursor == m_records.end() ? nullptr : m_cursor->get();
    if (m_cursor == m_records.end() || std::next(m_cursor) == m_records.end())
        return nullptr;
    return std::next(m_cursor)->get();
}

const Operate* UndoList::cursorRecord() const
{
    return m_cursor == m_records.end() ? nullptr : m_cursor->get();
}

std::uint64_t UndoList::position() const
{
    if (m_records.empty() || m_cursor == m_records.end())
        return m_base;
    // After an undo the cursor's record is taken back: the one before it is
    // the last applied.
    if (m_lastWasUndo)
        return m_cursor == m_records.begin() ? m_base : (*std::prev(m_cursor))->serial;
    return (*m_cursor)->serial;
}

void UndoList::positionChanged()
{
    if (m_listener)
        m_listener();
}

} // namespace ZelCore
