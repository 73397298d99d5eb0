// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's own editor in the test's process, restored from the same state as a deliverable
// and kept at the same size beside it on the test display. The deliverables (the VST3 module with
// its own copy of the framework, the standalone program in its own process) show no components
// to the test; their twin does. Where a component lies in the twin, the same component lies in
// the deliverable's window, so the test aims real events at both from the twin's tree, and the
// pictures of the two windows show whether the deliverable followed.

#include "Tarqlib/gui/TarqFrameGUI.h"
#include "Vrom/VromStandalone.h"
#include "vrom/InstrumentTestRig.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tarq::test
{

/** The pixels of an area of the test display, as the server shows them (every window in it). */
juce::Image captureScreen (juce::Rectangle<int> area);

/** The fraction of the pixels that differ between two pictures of one size (1 when the sizes
    differ). */
double differingFraction (const juce::Image& a, const juce::Image& b);

/** The same over one area of both (1 when the area lies outside either). */
double differingFraction (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area);

/** The fraction of the pixels of an area that are bright (text, a light box). */
double brightFraction (const juce::Image& image, juce::Rectangle<int> area);

/** Writes the picture as "<name>.png" into the folder of the test's pictures. */
void savePicture (const juce::Image& picture, const juce::String& name);

/** The twin: the instrument restored from the state and its editor, shown at a point of the
    screen at a size. */
class EditorTwin
{
public:
    EditorTwin (const juce::XmlElement& state, juce::Point<int> screenTopLeft, juce::Point<int> size);
    ~EditorTwin();

    gui::TarqFrameGUI& getEditor() noexcept                 { return *editor; }
    vrom::VromStandalone& getProduct() noexcept             { return *instrument.product; }
    frame::TarqStudioFrame& getFrame() noexcept             { return instrument.frame; }
    core::TarqHistory& getHistory() noexcept;

    /** The components of the class that show on the screen, in the order of the tree. */
    template <class T>
    juce::Array<T*> find() const
    {
        juce::Array<T*> found;
        collect<T> (*editor, found);
        return found;
    }

    /** The first showing component of the class that the test accepts, or null. */
    template <class T>
    T* findFirst (std::function<bool (T&)> accepts = {}) const
    {
        for (auto* c : find<T>())
            if (! accepts || accepts (*c))
                return c;

        return nullptr;
    }

    /** A point of the component (its centre by default) in the editor's coordinates. */
    juce::Point<int> pointOf (juce::Component& component, std::optional<juce::Point<int>> local = {}) const;

    /** The component's bounds in the editor's coordinates. */
    juce::Rectangle<int> boundsOf (juce::Component& component) const;

    juce::Point<int> getScreenTopLeft() const               { return editor->getScreenPosition(); }

    /** The picture of an area of the editor (the whole editor by default). */
    juce::Image capture (std::optional<juce::Rectangle<int>> area = {}) const;

private:
    template <class T>
    static void collect (juce::Component& root, juce::Array<T*>& found)
    {
        if (! root.isShowing())
            return;

        if (auto* t = dynamic_cast<T*> (&root))
            found.add (t);

        for (auto* child : root.getChildren())
            collect<T> (*child, found);
    }

    vrom::test::Instrument instrument;
    std::unique_ptr<gui::TarqFrameGUI> editor;
};

/** Real events given to a deliverable's editor and to its twin alike, at points of the editor.
    The deliverable's editor lies at a point of the screen; `letDeliverableRun` gives it time to
    take in what the server sent (a plug-in in this process runs on this message loop; a program
    of its own needs a moment). */
class TwinDriver
{
public:
    TwinDriver (EditorTwin& twin, std::function<juce::Point<int>()> deliverableTopLeft,
                std::function<void()> letDeliverableRun);

    void click (juce::Point<int> inEditor, int button = 1);
    void drag (juce::Point<int> from, juce::Point<int> to, int steps = 12);

    /** Turns the wheel over the point by notches (positive: down). */
    void wheel (juce::Point<int> inEditor, int notches);

    /** A key with its modifiers, with the keyboard given to each window first. */
    void typeKey (const juce::KeyPress& key);

    /** The deliverable's picture of the area of the editor, and the twin's. */
    juce::Image captureDeliverable (std::optional<juce::Rectangle<int>> area = {}) const;

    /** The fraction of the area's pixels in which the deliverable differs from the twin, the
        pointer parked away from both. */
    double differenceFromTwin (std::optional<juce::Rectangle<int>> area = {});

private:
    void onBoth (std::function<void (juce::Point<int> origin)> act);

    EditorTwin& twin;
    std::function<juce::Point<int>()> deliverableOrigin;
    std::function<void()> letRun;
};

} // namespace tarq::test
