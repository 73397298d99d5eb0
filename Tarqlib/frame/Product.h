// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PresetSource.h"
#include "PropertySource.h"

#include "Tarqlib/core/ParameterList.h"
#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/core/XmlAble.h"
#include "Tarqlib/gui/UIStateSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarq::frame
{

class PresetListBase;
class TarqFrame;

/** The content of one plug-in instance, hosted by a frame: the product-wide settings "helpDelay"
    (seconds before inline help shows) and "openGL", the machine-wide settings file "config.xml"
    (read, never written), the editor's "uistate", the per-user default state "default.xml", the
    "global settings" property rows, and the parts of the editor that the frame's editor asks for.

    Construction binds the product to its frame, which owns it from then on: a derived product is
    made with `new` and never deleted by its maker. Help texts and translations of the product are
    (re)loaded by the constructor. A product whose nodes the frame renders takes them out of the
    frame (its ports set to null, which takes the processor lock) first thing in its destructor,
    so that no block renders a product that is going.

    Threading: [message thread]; prepareToPlay() and releaseResources() come from the frame.
*/
class Product : public virtual core::XmlAble,
                public core::ParameterSource,
                public juce::MouseListener,
                public PresetSource,
                public PropertySource,
                public core::SimpleNamableObject,
                public PresetListListener
{
    TARQ_XMLABLE (Product)

public:
    /** Builds the settings, reads "config.xml", binds itself to the frame (deleting the product
        the frame held) and loads the product's translations and help texts. */
    Product (TarqFrame& frame, const juce::String& name);
    ~Product() override;

    //==============================================================================
    virtual juce::String getProductName() const                 { return getName(); }

    /** The product version; 1.8 unless a product says otherwise. */
    virtual float getVersion() const;

    /** The editor's main area; the base shows the product's parameters as a panel. */
    virtual std::unique_ptr<juce::Component> createMainComponent();

    /** The strip across the top of the editor; the base answers a frame toolbar on the frame
        (none once the frame has gone). */
    virtual std::unique_ptr<juce::Component> createToolbar();

    /** The inline help bar at the bottom of the editor: it ignores clicks on itself (its
        children take them), width 0 and one row high. */
    virtual std::unique_ptr<juce::Component> createStatusBar();

    /** Called by the frame (audio stopped). */
    virtual void prepareToPlay (double sampleRate, int maximumBlockSize) = 0;
    virtual void releaseResources() = 0;

    /** The frames by which the product delays its output against its input, at the host's rate;
        0 here. The frame reports it to the host and delays its bypassed signal by as much. A
        product whose latency changes calls latencyChanged() (the frame also checks it on its
        timer). [message thread] */
    virtual int getLatencySamples() const                       { return 0; }

    /** Lets the frame tell the host the product's latency now. [message thread] */
    void latencyChanged();

    /** Empties the product's model into the undo history's trash; the base has no model. */
    virtual void clearAll()                                     {}

    /** The about box text: the product's name, its version with one decimal and the build. */
    virtual juce::String getAboutText() const;

    /** 900 wide, 900 divided by the golden ratio high. */
    virtual juce::Rectangle<float> getDefaultEditorSize() const { return { 0.0f, 0.0f, 900.0f, 556.2306f }; }

    /** The hosting frame, or null once it has gone. */
    TarqFrame* getFrame() const;

    /** The product's own preset list, or null (the base has none). */
    virtual PresetListBase* getPresetList()                     { return nullptr; }

    /** Writes the current state as "default.xml" in the product's user folder. The first save
        writes at once; when the file exists the user is asked ("overwrite current settings?")
        and the file is written only when that item is chosen. A failed write keeps the old file
        and tells the user "could not write: " and the path. */
    virtual void saveAsDefault();

    /** Applies "default.xml" from the product's user folder (no history, restore mode 0). A
        missing file changes nothing; one that does not read tells the user and changes nothing. */
    virtual void loadDefault();

    //==============================================================================
    /** "default.xml" in the product's user folder. */
    juce::File getDefaultFile() const;

    /** The product's folder in the machine-wide maker folder. */
    juce::File getCommonDataFolder() const;

    /** The product's folder in the per-user maker folder. */
    juce::File getUserDataFolder() const;

    core::SimpleParameter& getHelpDelay() noexcept              { return *helpDelay; }
    core::OnOffParameter& getOpenGL() noexcept                  { return *openGL; }

    /** The editor's layout state, carried in presets and in "default.xml". */
    gui::UIState& getUIState() noexcept                         { return uiState; }

    /** The parsed "config.xml", or null when it is missing or does not parse. */
    const juce::XmlElement* getSettings() const noexcept        { return settings.get(); }

    //==============================================================================
    int getNumParameters() const override                       { return 0; }
    core::Parameter* getParameter (int) const override          { return nullptr; }

    /** A preset of the product's state: type the product's name, its version, the frame's host
        parameters (restore mode 1), "openGL" and a copy of the "uistate". */
    std::unique_ptr<Preset> createPreset (PresetListBase* list, int restoreMode) override;

    /** Applies an element made by createPreset(): the frame's host parameters, the "uistate"
        (when the element has one), "openGL", then the product's own content. */
    void presetChanged (PresetListBase* list, const juce::XmlElement& element,
                        core::TarqHistory* history, int restoreMode) override;

    juce::String getPropertySectionName() override              { return "global settings"; }

    /** "power", the save-default button, "showHelp", "helpDelay" and, unless "config.xml" turns
        OpenGL off, "openGL". */
    juce::Array<juce::PropertyComponent*> getPropertyComponents() override;

    void readXmlAttributes (const juce::XmlElement&, int, core::TarqHistory*) override {}
    void writeXmlAttributes (juce::XmlElement&, int) override {}

    /** Reads back what only the frame's own state holds. With a preset list the state carries
        the product's presets, and beside them what writeXmlAttributes wrote in mode 0 (window
        state, machine settings): the frame hands that element here after the presets are
        restored. The default reads nothing. [message thread] */
    virtual void readFrameStateAttributes (const juce::XmlElement&) {}

    //==============================================================================
    /** The property row that saves the current state as default. */
    class SafeDefaultButton : public juce::ButtonPropertyComponent
    {
    public:
        explicit SafeDefaultButton (Product& product);
        void buttonClicked() override;
        juce::String getButtonText() const override             { return "save"; }

    private:
        juce::WeakReference<Product> product;
    };

protected:
    /** Writes the frame's host parameters into a preset (restore mode 1). */
    void addHostParametersTo (juce::XmlElement& preset);

private:
    void writeDefaultFile (const juce::File& file);

    std::unique_ptr<core::SimpleParameter> helpDelay;
    std::unique_ptr<core::OnOffParameter> openGL;
    gui::UIState uiState;
    std::unique_ptr<juce::XmlElement> settings;
    juce::WeakReference<TarqFrame> frame;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Product)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Product)
};

} // namespace tarq::frame
