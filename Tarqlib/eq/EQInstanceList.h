// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/List.h"
#include "Tarqlib/routing/MuteSolo.h"

#include <juce_events/juce_events.h>

namespace tarq::eq
{

class EQScenes;

/** The one registry of the live EQ instances of the process, in registration order, and the
    mute/solo set (not exclusive) that their monitoring shares. It only lists instances: they
    stay in their chains, register themselves when built and leave first thing when destroyed.

    Threading: [message thread]. The audio thread never reads it: what bands need of other
    instances (side-chain sources) is resolved here and handed to them under their scene's lock.
*/
class EQInstanceList : public core::List,
                       public juce::DeletedAtShutdown
{
public:
    /** The registry, made on first use under a lock; a call from inside its own construction
        answers null. */
    static EQInstanceList* getInstance();

    ~EQInstanceList() override;

    /** Lists an EQ instance once (index -1 or past the end appends); then the list listeners
        (last first) and the change message, even when nothing changed. */
    void insertItem (core::ListItem* item, int index) override;

    /** Takes an instance out (never deletes it); then listeners and change message. */
    void removeItem (core::ListItem* item) override;

    core::ListItem* getItem (int index) const override;
    int getNumItems() const override                    { return instances.size(); }
    int indexOf (const core::ListItem* item) const override;

    EQScenes* getInstanceAt (int index) const           { return instances[index]; }

    /** The instance of that name (case-sensitive) or id, the most recently registered first;
        null for none. */
    EQScenes* findInstanceByName (const juce::String& name) const;
    EQScenes* findInstanceById (const juce::Uuid& id) const;

    void addListListener (core::ListListener* listener)     { listListeners.addIfNotAlreadyThere (listener); }
    void removeListListener (core::ListListener* listener)  { listListeners.removeAllInstancesOf (listener); }

    routing::MuteSoloSet& getMuteSoloSet() noexcept     { return muteSoloSet; }

private:
    EQInstanceList() = default;
    void tellListeners (core::ListItem* item, bool added);

    juce::Array<EQScenes*> instances;
    juce::Array<core::ListListener*> listListeners;
    routing::MuteSoloSet muteSoloSet;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQInstanceList)
};

} // namespace tarq::eq
