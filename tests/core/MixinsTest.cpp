// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/core/ChangeTransporter.h"
#include "Tarqlib/core/ClassMessages.h"
#include "Tarqlib/core/ColouredObjects.h"
#include "Tarqlib/core/LockSource.h"
#include "Tarqlib/core/NamedObject.h"
#include "Tarqlib/core/PositionBroadcaster.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace tarq::core;

namespace
{
    // Checks the small classes that give an object a name, a colour, a position, class messages, a
    // relay for changes or a lock. Change messages are delivered through the message queue, so the
    // tests pump it before they count, and a ChangeCounter keeps a running total. Colour and class
    // message listeners are called directly inside the sending call and can be checked at once.
    class Name : public SimpleNamableObject {};
}

TEST (SimpleNamableObject, RenamesAnnounceChangesOrForce)
{
    Name n;
    tarq::test::ChangeCounter changes (n);

    juce::Label label;
    label.setText ("Kick", juce::dontSendNotification);
    // Stands in for an edit by the user: the label's text was set without a notification, so the
    // callback is called by hand and only once.
    n.labelTextChanged (&label);
    EXPECT_EQ (n.getName(), "Kick");
    EXPECT_EQ (changes.pumpAndCount(), 1);

    n.labelTextChanged (&label);               // same text: nothing
    // The total is still 1, so the second call with the same text added nothing; the forced rename
    // then brings it to 2.
    EXPECT_EQ (changes.pumpAndCount(), 1);

    n.setName ("Kick", true);                  // forced
    EXPECT_EQ (changes.pumpAndCount(), 2);
}

TEST (SimpleNamableObject, LowByteOfTheStateLocksEditing)
{
    Name n;
    EXPECT_FALSE (n.getNameFlag());
    // Only the lowest eight bits count: 0x100 & 0xff is 0 and leaves the name editable, while
    // 0x101 & 0xff is 1 and locks it.
    n.setNameState (0x100);
    EXPECT_FALSE (n.getNameFlag());
    n.setNameState (0x101);
    EXPECT_TRUE (n.getNameFlag());
}

TEST (SimpleColorableObject, OnlyRealChangesReachListeners)
{
    struct Follower : public ColorListener
    {
        void colourChanged (juce::Colour c) override  { seen.add (c); }
        juce::Array<juce::Colour> seen;
    };

    SimpleColorableObject object, follower;
    Follower a;
    object.addColourListener (&a);
    // A colourable object can itself listen to another one and then takes over its colour.
    object.addColourListener (&follower);
    tarq::test::ChangeCounter changes (object);

    object.setColour (juce::Colours::red);
    // The same colour again calls no listener and sends no change, which keeps objects that follow
    // each other from calling back and forth without end.
    object.setColour (juce::Colours::red);

    EXPECT_EQ (a.seen.size(), 1);
    EXPECT_EQ (follower.getColour(), juce::Colours::red);
    EXPECT_EQ (changes.pumpAndCount(), 1);
}

TEST (PositionBroadcaster, ReadsFourTokens)
{
    struct Case { const char* text; int x, y, w, h; };

    // Spaces, tabs, line breaks, commas and semicolons all separate, and missing tokens read as 0.
    // In "-3 x9 12px" the second token starts with no number and gives 0, the third gives its
    // leading 12, and the absent fourth gives 0. A number too large for int stops at the largest
    // int.
    for (auto c : { Case { "10,20,30,40", 10, 20, 30, 40 }, Case { "10 20 30 40", 10, 20, 30, 40 },
                    Case { "10, 20, 30, 40", 10, 0, 20, 0 } /* ", " leaves an empty token */, Case { "  1;2\t3\n4", 1, 2, 3, 4 },
                    Case { "5,,7,8", 5, 0, 7, 8 }, Case { "-3 x9 12px", -3, 0, 12, 0 },
                    Case { "", 0, 0, 0, 0 }, Case { "1 2 3 4 5 6", 1, 2, 3, 4 },
                    Case { "99999999999999999999,0,0,0", std::numeric_limits<int>::max(), 0, 0, 0 } })
    {
        SCOPED_TRACE (c.text);
        PositionBroadcaster p;
        p.setFromString (c.text);
        EXPECT_EQ (p.getX(), c.x);
        EXPECT_EQ (p.getY(), c.y);
        EXPECT_EQ (p.getWidth(), c.w);
        EXPECT_EQ (p.getHeight(), c.h);
    }
}

TEST (ClassMessageBroadcaster, SuppressedMessagesAreSwallowed)
{
    struct Listener : public ClassMessageListener
    {
        explicit Listener (juce::Array<int>& l) : log (l) {}
        // Packs message and receiver into one number: message 7 at the listener with id 2 is
        // logged as 72.
        void handleClassMessage (ClassMessageBroadcaster*, int m) override  { log.add (m * 10 + id); }
        juce::Array<int>& log;
        int id = 0;
    };

    juce::Array<int> log;
    Listener first (log), second (log);
    first.id = 1;
    second.id = 2;
    ClassMessageBroadcaster b;
    b.addClassMessageListener (&first);
    b.addClassMessageListener (&second);

    // Swallows the next two messages: 5 lowers the count to 1, 6 lowers it to 0, and 7 is the
    // first to get through.
    b.suppressClassMessages (2);
    b.sendClassMessage (5);
    EXPECT_EQ (b.getSuppressCount(), 1u);
    EXPECT_TRUE (log.isEmpty());

    b.sendClassMessage (6);
    b.sendClassMessage (7);
    EXPECT_EQ (log, juce::Array<int> ({ 72, 71 }));  // last registered first
}

TEST (ChangeTransporter, RelaysChangesOfSeveralBroadcasters)
{
    struct Listener : public ChangeTransporter::Listener
    {
        void transportedChange (ChangeTransporter*) override  { ++count; }
        int count = 0;
    };

    ChangeTransporter transporter;
    Listener listener;
    transporter.addTransporterListener (&listener);
    juce::ChangeBroadcaster a, b;
    a.addChangeListener (&transporter);
    b.addChangeListener (&transporter);

    a.sendChangeMessage();
    // The queue is emptied between the two senders so that their changes cannot merge into one
    // call of the listener.
    tarq::test::pumpMessages();
    b.sendChangeMessage();
    tarq::test::pumpMessages();

    EXPECT_EQ (listener.count, 2);
    a.removeChangeListener (&transporter);
    b.removeChangeListener (&transporter);
}

TEST (LockSource, FindsTheNearestAncestorOrTheFallback)
{
    struct Panel : public juce::Component, public LockSource
    {
        juce::CriticalSection& getLock() override  { return lock; }
        juce::CriticalSection lock;
    };

    Panel outer, inner;
    juce::Component middle, leaf, lonely;
    // Builds the chain outer, middle, inner, leaf, in which only outer and inner supply a lock.
    outer.addAndMakeVisible (middle);
    middle.addAndMakeVisible (inner);
    inner.addAndMakeVisible (leaf);

    EXPECT_EQ (&LockSource::findLock (leaf), &inner.lock);
    // The search starts at the parent, passes middle, which has no lock to give, and ends at
    // outer.
    EXPECT_EQ (&LockSource::findLock (inner), &outer.lock);   // the component itself is not asked
    EXPECT_EQ (&LockSource::findLock (lonely), &LockSource::getFallbackLock());
    // outer has a lock of its own but no parent, so it gets the fallback like any lone component.
    EXPECT_EQ (&LockSource::findLock (outer), &LockSource::findLock (lonely));
}
