// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eq/StereoAnalyzerClientChannel.h"

#include "Tarqlib/core/ColouredObjects.h"
#include "Tarqlib/gui/ParameterRadioGroup.h"
#include "Tarqlib/routing/AudioItem.h"

#include <array>
#include <memory>

namespace tarq::eq
{

class EQScenes;

/** Offers the curves that a graph draws for an object. [message thread] */
class GraphClientSource : public virtual juce::ChangeBroadcaster
{
public:
    ~GraphClientSource() override = default;

    /** A new array of the curves, in drawing order. */
    virtual juce::Array<AnalyzerClient*> getGraphClients() = 0;
};

/** One entry of an EQ instance's reference list: it points from the owning instance to an EQ
    instance of the owner's reference group (the owner itself included) by that instance's id, and
    finds it again in the EQInstanceList, so it survives the instance going and coming back.

    While it resolves it mirrors the instance's name and colour (setting the reference's colour
    colours the instance and so every reference bound to it), shows the instance's input ("pre")
    and output ("post") spectra as eight curves drawn with the owner's analyser settings (left,
    right, mid, side in turn, input first; only the output mid curve is on at first, and Ctrl
    switches one on and the others off through the curves' radio group), and lends the
    instance's scene to the owner's mix presets. An instance that left the group or went away
    leaves the reference unresolved (a stored reference) until it binds again or is purged.

    XML "eqscenesinstancereference": the eight curve switches as "parameter" children, last curve
    first, then "analyser" and "curve" (whether selecting the reference also selects its spectra
    and its EQ curve), then the item's "soloed", "muted", "name" and "id".

    Threading: [message thread] only; it never touches audio processing.
*/
class EQScenesInstanceReference : public routing::AudioItem,
                                  public juce::ChangeListener,
                                  public core::SimpleColorableObject,
                                  public GraphClientSource
{
    TARQ_XMLABLE (EQScenesInstanceReference)

public:
    static constexpr int numCurves = 8;

    /** A reference to the instance, owned by owner's list. */
    EQScenesInstanceReference (EQScenes& instance, EQScenes* owner);

    /** A reference by id (the all-zero id never resolves). */
    EQScenesInstanceReference (const juce::Uuid& id, EQScenes* owner);

    ~EQScenesInstanceReference() override;

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    /** The instance: the owner itself while the owner is not registered; else the registered
        instance of the id while it is in the owner's reference group; else null. */
    EQScenes* getEQScenes() const;

    /** Binds to the resolved instance when it differs from the bound one (an unresolved
        reference keeps its binding), then a change message. */
    void updateBinding();

    /** Stops following the bound instance's changes and colour. */
    void unbind();

    /** The instance last bound (it may have left the group), or null. */
    EQScenes* getBoundInstance() const;

    /** The name of the instance last bound; the stored name before the first binding. */
    juce::String getBoundName() const;

    /** Whether selecting the reference also selects its EQ curve / its spectra (1) or not (0);
        a change tells the owner's list and the reference's listeners. */
    void setCurveMode (int mode);
    void setAnalyserMode (int mode);
    int getCurveMode() const noexcept                       { return curveFollowsSelection; }
    int getAnalyserMode() const noexcept                    { return analyserFollowsSelection; }

    /** A "state" element holding the instance's attributes written with flags 1, or null while
        the reference does not resolve. */
    std::unique_ptr<juce::XmlElement> getStateXml() const;

    /** Reads the instance's attributes with flags 1 from the element, unless the reference does
        not resolve or the instance is locked. */
    void applyState (const juce::XmlElement& state, core::TarqHistory* history);

    /** The resolved instance's colour; the reference's own while it does not resolve. */
    juce::Colour getColour() const override;

    /** The curves, then the resolved instance (and so every reference bound to it), then the
        reference's own colour. */
    void setColour (juce::Colour newColour) override;

    /** The bound instance changed: the bound name follows it. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    juce::Array<AnalyzerClient*> getGraphClients() override;

    /** The strip that the editors installed (ViewMaker<EQScenesInstanceReference>); else the
        audio item's row. */
    std::unique_ptr<juce::Component> createComponent() override;

    StereoAnalyzerClientChannel& getCurve (int index)       { return *curves[(size_t) juce::jlimit (0, numCurves - 1, index)]; }
    StereoAnalyzerRenderer& getInputRenderer() noexcept     { return *inputRenderer; }
    StereoAnalyzerRenderer& getOutputRenderer() noexcept    { return *outputRenderer; }
    gui::ParameterRadioGroup& getChannelGroup() noexcept    { return channelGroup; }
    EQScenes* getOwner() const;

    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    void build();
    void tellOwnerList();

    gui::ParameterRadioGroup channelGroup;
    std::unique_ptr<StereoAnalyzerRenderer> inputRenderer, outputRenderer;
    std::array<std::unique_ptr<StereoAnalyzerClientChannel>, numCurves> curves;
    juce::String boundName;
    int curveFollowsSelection = 1;
    int analyserFollowsSelection = 1;
    juce::WeakReference<EQScenes> owner;
    juce::WeakReference<EQScenes> boundInstance;
    bool listening = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EQScenesInstanceReference)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQScenesInstanceReference)
};

} // namespace tarq::eq
