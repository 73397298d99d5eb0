// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnalyserReferences.h"

#include "Tarqlib/eq/StereoAnalyzer.h"
#include "Tarqlib/eq/ViewMakers.h"

#include "Tarqlib/gui/LiveModifierKeys.h"

namespace tarq::eq
{

//==============================================================================
AnalyserReference::AnalyserReference() = default;

std::unique_ptr<juce::Component> AnalyserReference::createComponent()
{
    return ViewMaker<AnalyserReference>::make (*this);
}

AnalyserReference::~AnalyserReference()
{
    // Both broadcasters keep a raw pointer to this listener, so it has to leave them before it is
    // destroyed.
    stopListening();
    // Weak references to this object read null from here on, so nothing finds it through them
    // while its clients go.
    masterReference.clear();
    clients.clear();
}

void AnalyserReference::stopListening()
{
    if (auto* a = analyser.get())
        a->removeChangeListener (this);

    if (auto* n = namingObject.get())
        n->removeChangeListener (this);
}

Analyser* AnalyserReference::getAnalyser() const
{
    return analyser.get();
}

void AnalyserReference::setAnalyser (Analyser* newAnalyser)
{
    // Binding the same analyser again changes nothing. Null passes this test even when nothing is
    // bound, so the naming object is still dropped after the analyser itself has died.
    if (newAnalyser == analyser.get() && newAnalyser != nullptr)
        return;

    // This must come before the two pointers change, because it removes the listener from whatever
    // they still name.
    stopListening();
    analyser = newAnalyser;
    namingObject = nullptr;

    if (newAnalyser == nullptr)
        return;

    auto& naming = newAnalyser->getNameSource();
    namingObject = &naming;
    naming.addChangeListener (this);
    newAnalyser->addChangeListener (this);
    // The callback is run by hand, with the analyser as source, so that the name and id text are
    // right when this method returns and the owner list is told at once.
    changeListenerCallback (newAnalyser);
}

void AnalyserReference::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* a = analyser.get();

    if (a != nullptr)
    {
        // The analyser's name source may have come or gone since it was bound.
        auto& naming = a->getNameSource();

        if (&naming != namingObject.get())
        {
            if (auto* old = namingObject.get())
                old->removeChangeListener (this);

            namingObject = &naming;
            naming.addChangeListener (this);
        }

        // This copies the name one way, from the naming object to the reference; sendNameChange()
        // carries an edit the other way.
        setName (naming.getName());

        // The id text is taken only when the analyser itself is the source. It is not cleared when
        // the analyser goes, which lets findReference() match a later one by id.
        if (source == a && analyserIdText != a->getIdText())
            analyserIdText = a->getIdText();
    }

    // The list hears of it even with no analyser bound, so a switch change still reaches the view.
    if (auto* list = ownerList.get())
        list->changeListenerCallback (source);
}

void AnalyserReference::sendNameChange (const juce::String& newName)
{
    if (auto* a = analyser.get())
        a->getNameSource().setName (newName);

    sendChangeMessage();
}

void AnalyserReference::setOwnerList (AnalyserReferences* list)
{
    ownerList = list;
}

AnalyserReferences* AnalyserReference::getOwnerList() const
{
    return ownerList.get();
}

//==============================================================================
StereoAnalyzerReference::StereoAnalyzerReference()
{
    switches.getRadioModeParameter().setValue (1.0);
    switches.addChangeListener (this);
}

StereoAnalyzerReference::~StereoAnalyzerReference()
{
    switches.removeChangeListener (this);
    // The clients belong to the base class but were made with this reference. Clearing them here
    // destroys them while the switches and the renderer still exist.
    clients.clear();
}

StereoAnalyzerRenderer& StereoAnalyzerReference::getRenderer()
{
    // The settings are chosen once, on the first call: those of the list's own analyser, else
    // those of the bound one, else null. Binding another analyser later keeps this renderer.
    if (renderer == nullptr)
    {
        auto* list = getOwnerList();
        auto* own = list != nullptr ? list->getOwnAnalyser() : nullptr;
        auto* bound = getAnalyser();
        renderer = std::make_unique<StereoAnalyzerRenderer> (own != nullptr ? own->getSettings()
                                                                              : bound != nullptr ? bound->getSettings() : nullptr);
    }

    return *renderer;
}

std::vector<std::unique_ptr<AnalyzerClient>> StereoAnalyzerReference::createClients()
{
    std::vector<std::unique_ptr<AnalyzerClient>> made;
    auto* a = getAnalyser();

    if (a == nullptr)
        return made;

    // Channels count down, so with two channels and both switches on, the client of channel 1
    // comes before that of channel 0. A channel without a switch, or one whose client is null, is
    // left out.
    const auto states = switches.getSwitches();

    for (int channel = a->getNumChannels(); --channel >= 0;)
        if (channel < states.size() && states[channel]->getValue() != 0.0)
            if (auto client = a->createClient (channel, this))
                made.push_back (std::move (client));

    return made;
}

void StereoAnalyzerReference::writeState (juce::XmlElement& element)
{
    // Only children are removed: the "id" and "master" attributes that the list has already set on
    // the element stay.
    element.deleteAllChildElements();
    switches.addToXml (element, 0);
}

void StereoAnalyzerReference::readState (const juce::XmlElement& element)
{
    switches.restoreFromXml (element, 0, nullptr);
}

void StereoAnalyzerReference::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The base goes first. For a switch change it leads the list to send its change message
    // without a refresh, as the switches are neither an analyser nor the analyser list.
    AnalyserReference::changeListenerCallback (source);

    auto* list = getOwnerList();

    if (source != &switches || list == nullptr || list->getMasterReference() != this
        || ! gui::LiveModifierKeys::get().isAltDown())
        return;

    // The master's switches travel through a temporary element in the form that is saved. A
    // reference that changes by reading it does not copy onwards, since it is not the master.
    juce::XmlElement state ("state");
    writeState (state);

    for (int i = 0; i < list->getNumItems(); ++i)
        if (auto* other = dynamic_cast<StereoAnalyzerReference*> (list->getTypedItem (i)); other != nullptr && other != this)
            other->readState (state);
}

//==============================================================================
AnalyserReferences::AnalyserReferences (Analyser& own, AnalyzerList& list, const juce::String& tagPrefix)
    : analyserList (&list),
      ownAnalyser (&own),
      prefix (tagPrefix)
{
    list.addChangeListener (this);
    // The master reference is made here, so it exists as soon as the list is constructed, provided
    // the analyser yields a reference.
    refreshReferences();
}

AnalyserReferences::~AnalyserReferences()
{
    if (auto* list = analyserList.get())
        list->removeChangeListener (this);

    // The items outlive this body, so they are cut off from the list first and cannot call back
    // into it while it is being destroyed.
    for (int i = 0; i < getNumItems(); ++i)
        getTypedItem (i)->setOwnerList (nullptr);

    masterReference.clear();
}

AnalyserReference* AnalyserReferences::addReferenceFor (Analyser& analyser)
{
    std::unique_ptr<AnalyserReference> made;

    // A stereo analyser gets the reference with channel switches; any other kind makes its own,
    // and may return null to have none.
    if (dynamic_cast<StereoAnalyzer*> (&analyser) != nullptr)
        made = std::make_unique<StereoAnalyzerReference>();
    else
        made = analyser.createReference();

    if (made == nullptr)
        return nullptr;

    auto* reference = made.release();
    // The owner is set before the item joins the list, so getOwnerList() already answers during
    // the move.
    reference->setOwnerList (this);
    reference->moveToList (this, -1, nullptr);
    return reference;
}

void AnalyserReferences::refreshReferences()
{
    // Binding a reference tells this list again: one pass at a time.
    if (refreshing)
        return;

    // The flag falls back at every return. Meanwhile setAnalyser() calls the reference's callback,
    // which calls the list's, whose refresh then ends at once and leaves just the change message.
    const juce::ScopedValueSetter<bool> busy (refreshing, true);
    auto* own = ownAnalyser.get();

    if (master.get() == nullptr && own != nullptr)
    {
        if (auto* made = addReferenceFor (*own))
        {
            // The master is recorded before it is bound, so getMasterReference() is valid during
            // the callbacks that binding causes.
            master = made;
            made->setAnalyser (own);
        }
    }

    auto* list = analyserList.get();

    if (list == nullptr)
        return;

    for (int i = 0; i < list->getNumAnalysers(); ++i)
    {
        auto* a = list->getAnalyser (i);

        if (a == nullptr)
            continue;

        // An analyser with neither a reference nor a stored state is passed over. One stored with
        // master 0 gets a new reference, then its state, then its binding.
        auto* reference = findReference (*a);
        auto* stored = storedStates.contains (a->getIdText()) ? storedStates[a->getIdText()] : nullptr;

        if (reference == nullptr)
        {
            if (stored == nullptr)
                continue;

            // A state stored as master makes no extra reference; it is read into the present
            // master below, even if its id belongs to another analyser.
            if (! stored->getBoolAttribute ("master", false))
                reference = addReferenceFor (*a);
        }

        if (stored != nullptr)
        {
            auto* masterRef = master.get();

            if (stored->getBoolAttribute ("master", false) && masterRef != nullptr)
                masterRef->readState (*stored);
            else if (reference != nullptr)
                reference->readState (*stored);
        }

        // Binding comes after the state is read, so the owner list hears of a reference that
        // already has its settings.
        if (reference != nullptr)
            reference->setAnalyser (a);
    }
}

AnalyserReference* AnalyserReferences::findReference (Analyser& analyser) const
{
    // The id matches a reference whose analyser has gone, so refreshReferences() binds the
    // returning analyser to it and makes no second one.
    const auto idText = analyser.getIdText();

    for (int i = getNumItems(); --i >= 0;)
    {
        auto* reference = getTypedItem (i);

        if (reference->getAnalyser() == &analyser || reference->getAnalyserIdText() == idText)
            return reference;
    }

    return nullptr;
}

void AnalyserReferences::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == analyserList.get() || dynamic_cast<Analyser*> (source) != nullptr)
        refreshReferences();

    sendChangeMessage();
}

void AnalyserReferences::writeXmlAttributes (juce::XmlElement& element, int)
{
    auto* own = ownAnalyser.get();
    // These ids keep a stored element from being written beside the live reference of the same id.
    // The rest are copied, as the new parent owns its children and the stored tree must stay
    // whole.
    juce::StringArray written;

    for (int i = 0; i < getNumItems(); ++i)
    {
        auto* reference = getTypedItem (i);
        auto* ref = element.createNewChildElement ("ref");
        ref->setAttribute ("id", reference->getAnalyserIdText());
        ref->setAttribute ("master", reference->getAnalyser() != nullptr && reference->getAnalyser() == own ? 1 : 0);
        reference->writeState (*ref);
        written.add (reference->getAnalyserIdText());
    }

    // The settings of analysers that are not here now survive the save.
    if (storedElement != nullptr)
        for (int i = storedElement->getNumChildElements(); --i >= 0;)
            if (auto* child = storedElement->getChildElement (i); ! written.contains (child->getStringAttribute ("id")))
                element.addChildElement (new juce::XmlElement (*child));
}

void AnalyserReferences::readXmlAttributes (const juce::XmlElement& element, int, core::TarqHistory*)
{
    deleteAllItems();
    master = nullptr;
    // The map holds bare pointers into the stored element, so it is emptied before that element is
    // replaced.
    storedStates.clear();
    storedElement = std::make_unique<juce::XmlElement> (element);

    // When two children share an id, the later one wins.
    for (auto* child : storedElement->getChildIterator())
        storedStates.set (child->getStringAttribute ("id"), child);

    refreshReferences();
}

//==============================================================================
zarnoviewSettings::zarnoviewSettings()
    : settings (std::make_unique<AnalyserSettings>()),
      name (std::make_unique<core::SimpleNamableObject>())
{
    // The number is one more than the analysers listed at this moment: with none listed the name
    // is "instance-1", with two "instance-3".
    name->setName ("instance-" + juce::String (1 + getAnalyzerList ({}).getNumAnalysers()));
}

zarnoviewSettings::~zarnoviewSettings()
{
    name.reset();
    settings.reset();
}

void zarnoviewSettings::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    element.setAttribute ("name", name->getName());
    settings->writeXmlAttributes (element, restoreMode);
}

void zarnoviewSettings::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    name->setName (element.getStringAttribute ("name"));
    settings->readXmlAttributes (element, restoreMode, history);
}

} // namespace tarq::eq
