// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eq/Analyser.h"
#include "Tarqlib/eq/ChannelSwitches.h"
#include "Tarqlib/eq/StereoAnalyzer.h"

#include "Tarqlib/core/ListItem.h"
#include "Tarqlib/core/NamedObject.h"
#include "Tarqlib/core/OwnedList.h"
#include "Tarqlib/core/XmlAble.h"

#include <memory>

namespace tarq::eq
{

class AnalyserReferences;

/** One analyser that a tap's view draws: the tap's own (the master reference) or that of the
    same tap position in another EQ instance. It shows the analyser's name and edits it through
    the analyser's naming object, and keeps the analyser's id text while the analyser is gone, so
    that it is bound again when an analyser of that id appears. [message thread] */
class AnalyserReference : public juce::ChangeListener,
                          public core::ListItem,
                          public core::SimpleNamableObject
{
public:
    AnalyserReference();
    ~AnalyserReference() override;

    /** Binds the analyser (nothing when it is bound already) and takes its name and id. */
    virtual void setAnalyser (Analyser* analyser);
    Analyser* getAnalyser() const;

    /** The row view that the editors installed (ViewMaker<AnalyserReference>); null without one. */
    std::unique_ptr<juce::Component> createComponent() override;

    /** The clients that draw the channels this reference shows; the caller owns them. */
    virtual std::vector<std::unique_ptr<AnalyzerClient>> createClients() = 0;

    /** The reference's own settings from / into a "ref" element; nothing here. */
    virtual void readState (const juce::XmlElement&) {}
    virtual void writeState (juce::XmlElement&) {}

    /** The analyser's name and id follow; then the owner list hears of it. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** A new name goes to the analyser's naming object as well. */
    void sendNameChange (const juce::String& newName) override;

    void setOwnerList (AnalyserReferences* list);
    AnalyserReferences* getOwnerList() const;

    /** The referenced analyser's id as 32 lower-case hexadecimal digits. */
    const juce::String& getAnalyserIdText() const noexcept  { return analyserIdText; }
    void setAnalyserIdText (const juce::String& text)       { analyserIdText = text; }

    /** The clients the view keeps for the reference. */
    std::vector<std::unique_ptr<AnalyzerClient>> clients;

private:
    void stopListening();

    juce::WeakReference<AnalyserReferences> ownerList;
    juce::String analyserIdText;
    juce::WeakReference<Analyser> analyser;
    juce::WeakReference<core::NamableObject> namingObject;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AnalyserReference)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalyserReference)
};

/** A reference to a stereo analyser with the "ref" switches of the channels it shows, one at a
    time (radio mode). A switch change on a list's master with Alt held copies the master's
    switches to every reference of the list. */
class StereoAnalyzerReference : public AnalyserReference
{
public:
    StereoAnalyzerReference();
    ~StereoAnalyzerReference() override;

    /** One client per channel (last first) whose switch is on. */
    std::vector<std::unique_ptr<AnalyzerClient>> createClients() override;

    /** The switches' element replaces the element's children. */
    void writeState (juce::XmlElement& element) override;
    void readState (const juce::XmlElement& element) override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    ChannelSwitches& getSwitches() noexcept         { return switches; }

    /** What the reference's curves draw from: the newest frames of the referenced analyser,
        measured with the settings of the list's own analyser. Made on first use. */
    StereoAnalyzerRenderer& getRenderer();

private:
    ChannelSwitches switches { "ref", false, false };
    std::unique_ptr<StereoAnalyzerRenderer> renderer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoAnalyzerReference)
};

/** The references behind one tap's analyser view: always the master reference to the tap's own
    analyser, and references to the analysers of the same position in other instances. It
    stores their settings by analyser id, keeps those of analysers that are absent (and writes
    them again), and brings a reference back when its analyser joins the analyser list.

    XML: prefix + "analyserreferences", one "ref" per reference ("id", "master" and the
    reference's state), then the stored elements of absent analysers. [message thread]
*/
class AnalyserReferences : public juce::ChangeListener,
                           public core::OwnedList<AnalyserReference>,
                           public core::XmlAble
{
    TARQ_XMLABLE (AnalyserReferences)

public:
    AnalyserReferences (Analyser& ownAnalyser, AnalyzerList& analyserList, const juce::String& tagPrefix = {});
    ~AnalyserReferences() override;

    /** The master first; then a reference for every listed analyser with one or with a stored
        state, each taking its stored state (a state stored as master goes to the master). */
    void refreshReferences();

    /** The reference bound to the analyser or to its id, last first; null for none. */
    AnalyserReference* findReference (Analyser& analyser) const;

    AnalyserReference* getMasterReference() const   { return master.get(); }
    Analyser* getOwnAnalyser() const                { return ownAnalyser.get(); }
    AnalyzerList* getAnalyserList() const           { return analyserList.get(); }

    /** Refreshes when an analyser or the analyser list changed; then the change message. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    juce::String getXmlTagPrefix() const override   { return prefix; }
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    AnalyserReference* addReferenceFor (Analyser& analyser);

    juce::HashMap<juce::String, juce::XmlElement*> storedStates { 101 };
    std::unique_ptr<juce::XmlElement> storedElement;
    juce::WeakReference<AnalyzerList> analyserList;
    juce::WeakReference<AnalyserReference> master;
    juce::WeakReference<Analyser> ownAnalyser;
    juce::String prefix;
    bool refreshing = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AnalyserReferences)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalyserReferences)
};

/** What the two taps of an EQ instance share: their analyser settings and the instance name
    ("instance-" and a number) that names their analysers. [message thread] */
class zarnoviewSettings : public core::XmlAble,
                          public virtual juce::ChangeBroadcaster
{
    TARQ_XMLABLE (zarnoviewSettings)

public:
    zarnoviewSettings();
    ~zarnoviewSettings() override;

    AnalyserSettings& getSettings() noexcept        { return *settings; }
    core::SimpleNamableObject& getName() noexcept   { return *name; }

    /** "name", then the settings' parameters in the same element. */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    std::unique_ptr<AnalyserSettings> settings;
    std::unique_ptr<core::SimpleNamableObject> name;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (zarnoviewSettings)
};

} // namespace tarq::eq
