// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/frame/PresetList.h"

#include "support/TestHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::test
{

/** An object whose whole state is one "value", registered with its preset list as listener and
    (unless told otherwise) as preset source. Applying a preset through a history records an
    undoable value change, as real owners do. */
class PresetOwner : public frame::PresetSource,
                    public frame::PresetListListener
{
public:
    explicit PresetOwner (frame::PresetListBase& listToUse, bool isSource = true, juce::StringArray* sharedLog = nullptr,
                          const juce::String& ownerName = "owner")
        : list (listToUse), log (sharedLog), name (ownerName)
    {
        list.addListener (this);

        if (isSource)
            list.setPresetSource (this);
    }

    ~PresetOwner() override
    {
        list.removeListener (this);

        if (list.getOwnPresetSource() == this)
            list.setPresetSource (nullptr);

        masterReference.clear();
    }

    std::unique_ptr<frame::Preset> createPreset (frame::PresetListBase*, int) override
    {
        auto preset = std::make_unique<frame::Preset> (list.getListTypeName(), 1.5);
        preset->setAttribute ("value", value);
        return preset;
    }

    void presetChanged (frame::PresetListBase*, const juce::XmlElement& element, core::TarqHistory* history,
                        int restoreMode) override
    {
        told.add (element.getStringAttribute ("value"));
        modes.add (restoreMode);

        if (log != nullptr)
            log->add (name);

        const auto newValue = element.getStringAttribute ("value", value);

        if (history != nullptr)
            history->perform (new ValueChange (*this, newValue));
        else
            value = newValue;
    }

    bool acceptsPresets() override          { return isAccepting; }

    frame::PresetListBase& list;
    juce::StringArray* log;
    juce::String name;
    juce::String value = "start";
    juce::StringArray told;
    juce::Array<int> modes;
    bool isAccepting = true;

private:
    struct ValueChange : public juce::UndoableAction
    {
        ValueChange (PresetOwner& o, const juce::String& v) : owner (&o), oldValue (o.value), newValue (v) {}
        bool perform() override  { return set (newValue); }
        bool undo() override     { return set (oldValue); }

        bool set (const juce::String& v)
        {
            if (owner == nullptr)
                return false;

            owner->value = v;
            return true;
        }

        juce::WeakReference<PresetOwner> owner;
        juce::String oldValue, newValue;
    };

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetOwner)
};

/** Writes a text file, creating its folder. */
inline juce::File writeTextFile (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
    return file;
}

/** A preset file of the type with the given shown name and value. */
inline juce::File writePresetFile (const juce::File& file, const juce::String& type, const juce::String& shownName,
                                   const juce::String& value = "v")
{
    juce::XmlElement root ("preset");
    root.setAttribute ("type", type);
    root.setAttribute ("version", "1.5");
    root.setAttribute ("value", value);
    root.setAttribute ("presetName", shownName);
    return writeTextFile (file, root.toString());
}

/** Makes the folders of a tree writable again, without entering folder links. */
inline void makeWritable (const juce::File& folder)
{
    folder.setReadOnly (false);

    for (const auto& entry : folder.findChildFiles (juce::File::findDirectories, false))
        if (! entry.isSymbolicLink())
            makeWritable (entry);
}

/** Empties the user and factory folders of this test run. */
inline void clearDataFolders()
{
    for (auto folder : { getTestUserFolder(), getTestFactoryFolder() })
    {
        makeWritable (folder);
        folder.deleteRecursively();
        folder.createDirectory();
    }
}

} // namespace tarq::test
