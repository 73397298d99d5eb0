// SPDX-License-Identifier: GPL-3.0-or-later
#include "Snapshots.h"

#include "Tarqlib/gui/DocTool.h"

#include <cxxabi.h>
#include <cmath>
#include <cstdlib>
#include <map>
#include <typeinfo>

namespace tarq::test
{

namespace
{
    juce::var boundsOf (const juce::Component& c, const juce::Component& root)
    {
        // Measured from the root, not the parent, so moving a container changes the bounds of
        // everything inside it.
        const auto b = root.getLocalArea (&c, c.getLocalBounds());
        return juce::Array<juce::var> { b.getX(), b.getY(), b.getWidth(), b.getHeight() };
    }

    juce::var dumpNode (juce::Component& c, juce::Component& root)
    {
        auto* object = new juce::DynamicObject();
        // The var shares ownership of the object, so the raw pointer stays usable for as long as
        // node lives.
        const juce::var node (object);
        auto& docs = *gui::DocTool::getInstance();
        const auto id = c.getComponentID();

        object->setProperty ("id", id);
        object->setProperty ("class", Snapshots::classNameOf (c));
        object->setProperty ("bounds", boundsOf (c, root));
        // This is the component's own flag: a child of a hidden parent can still say true.
        object->setProperty ("visible", c.isVisible());
        object->setProperty ("enabled", c.isEnabled());
        object->setProperty ("alpha", (double) c.getAlpha());

        // The tooltip is present in every node, if only as an empty string, while "toggled" and
        // "text" below exist only for buttons and labels.
        if (auto* tip = dynamic_cast<juce::TooltipClient*> (&c))
            object->setProperty ("tooltip", tip->getTooltip());
        else
            object->setProperty ("tooltip", juce::String());

        object->setProperty ("helpTitle", id.isNotEmpty() ? docs.getTitle (id) : juce::String());
        object->setProperty ("documented", docs.getEntry (&c) != nullptr);

        if (auto* button = dynamic_cast<juce::Button*> (&c))
            object->setProperty ("toggled", button->getToggleState());

        if (auto* label = dynamic_cast<juce::Label*> (&c))
            object->setProperty ("text", label->getText());

        juce::Array<juce::var> children;

        for (auto* child : c.getChildren())
            children.add (dumpNode (*child, root));

        object->setProperty ("children", children);
        return node;
    }

    /** Every node of the dump by its ID path (the first met of each path), and by its full path,
        in which a component without an ID is named by its class and its index among the siblings
        of that class ("vrom::VromPadGUI[5]"). */
    void indexByPath (const juce::var& node, const juce::String& parentPath, const juce::String& parentFullPath,
                      bool isRoot, int classIndex, std::map<juce::String, juce::var>& index)
    {
        const auto id = node["id"].toString();
        auto path = parentPath;
        auto fullPath = parentFullPath;

        if (! isRoot)
        {
            // A label without an ID inside "panel", itself holding "knob", makes the knob
            // reachable as "panel/knob" and as "panel/juce::Label[0]/knob".
            const auto own = id.isNotEmpty() ? id : node["class"].toString() + "[" + juce::String (classIndex) + "]";
            fullPath = parentFullPath.isEmpty() ? own : parentFullPath + "/" + own;

            if (id.isNotEmpty())
            {
                path = parentPath.isEmpty() ? id : parentPath + "/" + id;
                // emplace() keeps an existing entry, so the first component met in tree order owns
                // a repeated path.
                index.emplace (path, node);
            }

            // Where the component and all its parents have IDs, both paths are the same and this
            // adds nothing.
            index.emplace (fullPath, node);
        }

        if (auto* children = node["children"].getArray())
        {
            std::map<juce::String, int> classCounts;

            // Siblings with an ID use up an index too: after one such label, the next label
            // without an ID is number 1, not 0.
            for (const auto& child : *children)
                indexByPath (child, path, fullPath, false, classCounts[child["class"].toString()]++, index);
        }
    }

    bool sameValue (const juce::var& actual, const juce::var& expected)
    {
        if (expected.isArray())
        {
            const auto* a = actual.getArray();
            const auto* e = expected.getArray();

            if (a == nullptr || a->size() != e->size())
                return false;

            for (int i = 0; i < e->size(); ++i)
                if (! sameValue (a->getReference (i), e->getReference (i)))
                    return false;

            return true;
        }

        // A plain conversion would turn a missing field into false, so the actual value must also
        // be a bool or a number to match.
        if (expected.isBool() || actual.isBool())
            return (bool) actual == (bool) expected && (actual.isBool() || actual.isInt() || actual.isDouble());

        // The tolerance is for fractions such as alpha: 0.498 passes for 0.5, 0.49 does not. Whole
        // numbers such as bounds must be equal.
        if (expected.isInt() || expected.isInt64() || expected.isDouble())
            return (actual.isInt() || actual.isInt64() || actual.isDouble())
                && std::abs ((double) actual - (double) expected) <= 0.005;

        // A void value converts to an empty string, so an expected "" also matches a field that
        // the node lacks.
        return actual.toString() == expected.toString();
    }

    juce::String textOf (const juce::var& v)
    {
        if (v.isVoid())
            return "missing";

        if (v.isString())
            return "\"" + v.toString() + "\"";

        return juce::JSON::toString (v, true);
    }
}

juce::String Snapshots::classNameOf (const juce::Component& component)
{
    // typeid on a reference to a polymorphic class gives the type of the actual object, not
    // juce::Component.
    const char* mangled = typeid (component).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle (mangled, nullptr, nullptr, &status);
    const juce::String name (status == 0 && demangled != nullptr ? demangled : mangled);
    // The demangler allocates its result with malloc, so it is freed here, once the String has
    // copied it. After a failure the pointer is null, which free() accepts.
    std::free (demangled);
    return name;
}

juce::File Snapshots::getFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                      .getParentDirectory().getChildFile ("snapshots");
    folder.createDirectory();
    return folder;
}

juce::File Snapshots::savePng (juce::Component& component, const juce::String& name)
{
    return saveImage (component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f), name);
}

juce::File Snapshots::saveImage (const juce::Image& image, const juce::String& name)
{
    auto file = getFolder().getChildFile (name + ".png");
    // FileOutputStream continues at the end of an existing file, so an old picture has to go first
    // or the new one would be written behind it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;

    // A failure gives back an empty File, which the caller can test for.
    if (! out.openedOk() || ! png.writeImageToStream (image, out))
        return {};

    return file;
}

juce::var Snapshots::dumpTree (juce::Component& root)
{
    return dumpNode (root, root);
}

juce::File Snapshots::saveDump (juce::Component& root, const juce::String& name)
{
    auto file = getFolder().getChildFile (name + ".json");
    file.replaceWithText (juce::JSON::toString (dumpTree (root)));
    return file;
}

juce::StringArray Snapshots::compare (const juce::var& dump, const juce::var& expectation)
{
    juce::StringArray mismatches;
    std::map<juce::String, juce::var> index;
    // The root gets no entry of its own: paths start at its children, and an expectation cannot
    // name the root.
    indexByPath (dump, {}, {}, true, 0, index);

    auto* components = expectation["components"].getDynamicObject();

    // Without this, an expectation of the wrong shape would yield no mismatches and count as a
    // pass.
    if (components == nullptr)
    {
        mismatches.add ("the expectation has no \"components\" object");
        return mismatches;
    }

    // Only the components and fields that the expectation lists are checked; anything else in the
    // dump is ignored.
    for (const auto& entry : components->getProperties())
    {
        const auto path = entry.name.toString();
        const auto found = index.find (path);

        if (found == index.end())
        {
            mismatches.add ("component '" + path + "' not found");
            continue;
        }

        auto* fields = entry.value.getDynamicObject();

        // An entry whose value is not an object asks only that the component exists.
        if (fields == nullptr)
            continue;

        for (const auto& field : fields->getProperties())
        {
            // A field that the node lacks reads as void, which textOf() reports as missing.
            const auto actual = found->second[field.name];

            if (! sameValue (actual, field.value))
                mismatches.add ("component '" + path + "': field '" + field.name.toString() + "' is "
                                + textOf (actual) + ", expected " + textOf (field.value));
        }
    }

    return mismatches;
}

juce::StringArray Snapshots::checkExpectation (juce::Component& root, const juce::File& expectationFile,
                                               const juce::String& name)
{
    juce::StringArray mismatches;
    const auto expectation = juce::JSON::parse (expectationFile.loadFileAsString());

    // Parsing gives void for text that is not valid JSON, so an absent file and a broken one end
    // in the same message.
    if (! expectationFile.existsAsFile() || expectation.isVoid())
        mismatches.add ("cannot read the expectation file " + expectationFile.getFullPathName());
    else
        mismatches = compare (dumpTree (root), expectation);

    // The picture and the dump are written on any mismatch, an unreadable expectation included. A
    // passing check writes nothing, so files from an earlier failure stay in the folder.
    if (! mismatches.isEmpty())
    {
        savePng (root, name);
        saveDump (root, name);
    }

    return mismatches;
}

} // namespace tarq::test
