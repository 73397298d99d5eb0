// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IdObject.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tarq::core
{

/** A value-like object whose whole state can be taken over from another of its kind, with hooks
    that tell it an undo or a redo restored its state (key ranges, tags, markers, regions). */
template <class T>
class CopyableObject : public virtual Object
{
public:
    ~CopyableObject() override                                     { masterReference.clear(); }

    /** Takes over the other's state. */
    virtual void copyFrom (const T& other) = 0;

    /** Called after an undo restored the state. */
    virtual void undone() {}

    /** Called after a redo (or the first perform) restored the state. */
    virtual void redone() {}

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (CopyableObject)
};

/** The undo step of a change of a CopyableObject: it keeps copies of the state before and after
    and copies one of them into the live object (held weakly; gone: the step answers false).
    T derives from CopyableObject<T> and can be default-constructed. The views that make these
    begin their transactions ("region change", "marker change").
*/
template <class T>
class CopyableUndoableAction : public juce::UndoableAction
{
public:
    CopyableUndoableAction (T& liveObject, const T& stateBefore, const T& stateAfter)
        : live (static_cast<CopyableObject<T>*> (&liveObject))
    {
        before.copyFrom (stateBefore);
        after.copyFrom (stateAfter);
    }

    bool perform() override
    {
        if (auto* object = liveObject())
        {
            object->copyFrom (after);
            object->redone();
            return true;
        }

        return false;
    }

    bool undo() override
    {
        if (auto* object = liveObject())
        {
            object->copyFrom (before);
            object->undone();
            return true;
        }

        return false;
    }

private:
    T* liveObject() const                                          { return static_cast<T*> (live.get()); }

    T before, after;
    juce::WeakReference<CopyableObject<T>> live;

    JUCE_DECLARE_NON_COPYABLE (CopyableUndoableAction)
};

} // namespace tarq::core
