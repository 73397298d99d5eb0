// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::test
{

/** Pictures and descriptions of what a test shows, kept as artefacts of the run, and a check of
    a description against an expectation file.

    - savePng: a PNG of the component in "snapshots" beside the test program.
    - dumpTree: the component tree as JSON, one object per component: "id" (component ID),
      "class", "bounds" ([x, y, w, h] relative to the root), "visible", "enabled", "alpha",
      "tooltip", "helpTitle" and "documented" (from the help store), "toggled" for buttons,
      "text" for labels, and "children".
    - checkExpectation: reads an expectation file { "components": { "<ID path>": { field: value } } }
      that names only the components and fields that matter. A component's ID path is the
      component IDs from the root down to it, components without an ID left out, joined by "/"
      (the first one met wins when two share a path). A component without an ID can also be named
      by its full path, in which every component without an ID is its class and its index among
      the siblings of that class: "Grid/vrom::VromPadGUI[5]". Numbers compare within 0.005 (an alpha is stored in steps of 1/255); arrays
      element by element. Each mismatch is one text naming the component and the field; when there
      is any, the PNG and the actual dump are written to the snapshots folder under the name.
    [message thread]
*/
struct Snapshots
{
    /** "snapshots" beside the test program (made when missing). */
    static juce::File getFolder();

    /** Writes name.png and answers the file (no file when it could not be written). */
    static juce::File savePng (juce::Component& component, const juce::String& name);

    /** Writes an image as name.png (pictures made of several windows). */
    static juce::File saveImage (const juce::Image& image, const juce::String& name);

    static juce::var dumpTree (juce::Component& root);

    /** Writes name.json (the dump) and answers the file. */
    static juce::File saveDump (juce::Component& root, const juce::String& name);

    /** The mismatches between the dump and the expectation (a parsed expectation file). */
    static juce::StringArray compare (const juce::var& dump, const juce::var& expectation);

    /** Compares the root's tree with the expectation file; on mismatches saves the PNG and the
        dump under the name. A missing or unreadable file is itself a mismatch. */
    static juce::StringArray checkExpectation (juce::Component& root, const juce::File& expectationFile,
                                               const juce::String& name);

    /** The class name of a component, with its namespaces ("tarq::gui::IconButton"). */
    static juce::String classNameOf (const juce::Component& component);
};

} // namespace tarq::test
