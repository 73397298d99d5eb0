// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IdObject.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace tarq::core
{

class TarqHistory;

/** The persistence contract of every model object.

    An object writes itself as one child element of its parent: the tag is the lower-cased tag
    prefix and class name, the first attributes are "type" (the lower-cased class name) and "id".
    It reads itself back from the first child of its parent with that tag, compared ignoring case.
    The restore mode is chosen by the outermost caller and passed on unchanged to every nested
    read and write; while no restore of the object runs, getXmlFlags() answers noRestore (7).

    Concrete classes get the per-class bodies from TARQ_XMLABLE (ClassName) and write
    readXmlAttributes() and writeXmlAttributes() by hand.

    Threading: reads and writes run on the caller's thread and take no lock; callers that restore
    objects the audio thread reads hold those objects' locks.
*/
class XmlAble : public virtual IdObject
{
public:
    /** The restore mode while no restore runs. */
    static constexpr int noRestore = 7;

    explicit XmlAble (const juce::String& tagPrefixToUse = {});
    ~XmlAble() override;

    /** Writes this object as a new last child of the parent. */
    virtual void addToXml (juce::XmlElement& parent, int restoreMode) = 0;

    /** Reads this object from its child of the parent; without such a child nothing changes. */
    virtual void restoreFromXml (const juce::XmlElement& parent, int restoreMode, TarqHistory* history) = 0;

    /** A new element with this object's tag and "type"; the caller owns it. */
    virtual std::unique_ptr<juce::XmlElement> createXml() = 0;

    virtual juce::String getXmlTag() const = 0;

    /** The first child of the parent that carries this object's tag (ignoring case), or null. */
    virtual juce::XmlElement* getXmlChild (const juce::XmlElement& parent) const = 0;

    virtual juce::String getXmlTagPrefix() const  { return tagPrefix; }

    /** The lower-cased class name. */
    virtual juce::String getTypeName() const = 0;

    /** Reads the class's own attributes and children from its element. */
    virtual void readXmlAttributes (const juce::XmlElement& element, int restoreMode, TarqHistory* history) = 0;

    /** Writes the class's own attributes and children into its element. */
    virtual void writeXmlAttributes (juce::XmlElement& element, int restoreMode) = 0;

    /** The mode of the restore that is running, or noRestore. */
    virtual int getXmlFlags() const               { return xmlFlags; }

    /** Copies the source's state into this object through a throw-away element: only what the
        two attribute methods carry moves across, this object keeps its id. */
    void saveStateToTemporaryElement (XmlAble& source, TarqHistory* history, int restoreMode);

protected:
    /** The shared bodies behind TARQ_XMLABLE; each takes the class name as the class spells it. */
    juce::String xmlTagFor (const juce::String& className) const;
    std::unique_ptr<juce::XmlElement> createXmlElement();
    juce::XmlElement* findXmlChild (const juce::XmlElement& parent) const;
    void addElementToXml (juce::XmlElement& parent, int restoreMode);
    void restoreElementFromXml (const juce::XmlElement& parent, int restoreMode, TarqHistory* history);

private:
    int xmlFlags = noRestore;
    juce::String tagPrefix;

    JUCE_DECLARE_WEAK_REFERENCEABLE (XmlAble)
    JUCE_DECLARE_NON_COPYABLE (XmlAble)
};

} // namespace tarq::core

/** The per-class persistence bodies, generated from a type-name expression (a juce::String as the
    class spells its name). Class templates pass a composed name, e.g. T's name followed by "Client". */
#define TARQ_XMLABLE_NAMED(classNameExpression)                                                              \
public:                                                                                                      \
    static const juce::String& getClassTypeString()                                                          \
    {                                                                                                        \
        static const juce::String name (classNameExpression);                                                \
        return name;                                                                                         \
    }                                                                                                        \
    juce::String getTypeName() const override            { return getClassTypeString().toLowerCase(); }     \
    juce::String getXmlTag() const override              { return xmlTagFor (getClassTypeString()); }       \
    std::unique_ptr<juce::XmlElement> createXml() override { return createXmlElement(); }                   \
    juce::XmlElement* getXmlChild (const juce::XmlElement& parent) const override                           \
    {                                                                                                        \
        return findXmlChild (parent);                                                                        \
    }                                                                                                        \
    void addToXml (juce::XmlElement& parent, int restoreMode) override { addElementToXml (parent, restoreMode); } \
    void restoreFromXml (const juce::XmlElement& parent, int restoreMode,                                   \
                         ::tarq::core::TarqHistory* history) override                                        \
    {                                                                                                        \
        restoreElementFromXml (parent, restoreMode, history);                                                \
    }

/** The per-class persistence bodies of a class, named after the class. */
#define TARQ_XMLABLE(ClassName) TARQ_XMLABLE_NAMED (#ClassName)
