// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::core
{

/** An object with a user-visible name. */
class NamedObject : public virtual juce::ChangeBroadcaster
{
public:
    ~NamedObject() override;
    virtual juce::String getName() const = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (NamedObject)
};

/** A named object whose name can be edited in place: a label that edits the name registers the
    object as its listener, and the edit renames the object. */
class NamableObject : public juce::Label::Listener,
                      public virtual NamedObject
{
public:
    ~NamableObject() override;

    void labelTextChanged (juce::Label* label) override;

    virtual void setName (const juce::String& newName) = 0;

    /** When true, name labels do not offer in-place editing. */
    virtual bool getNameFlag() const  { return false; }

    /** Asks the next name label that becomes visible to open its editor (a new item that wants
        a name). */
    void requestRename() noexcept                   { renameRequested = true; }
    bool isRenameRequested() const noexcept         { return renameRequested; }
    void clearRenameRequest() noexcept              { renameRequested = false; }

private:
    bool renameRequested = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (NamableObject)
};

/** The plain renamable name; a rename to a different text sends a change message. [message thread] */
class SimpleNamableObject : public virtual NamableObject
{
public:
    juce::String getName() const override      { return nameText; }
    void setName (const juce::String& newName) override  { setName (newName, false); }

    /** Stores the name; sends the name change when it differs or when forced. */
    virtual void setName (const juce::String& newName, bool force);

    /** Stores the name state (its low byte locks in-place editing) and sends a change message. */
    virtual void setNameState (int newState);

    /** Announces a name change; sends a change message. */
    virtual void sendNameChange (const juce::String& newName);

    int getNameState() const                   { return nameState; }
    bool getNameFlag() const override          { return (nameState & 0xff) != 0; }

private:
    int nameState = 0;
    juce::String nameText;
};

} // namespace tarq::core
