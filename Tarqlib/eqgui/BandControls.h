// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eq/EQSceneBand.h"
#include "Tarqlib/gui/ParameterSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>

namespace tarq::eq
{
class EQScenes;
}

namespace tarq::eqgui
{

/** The side-chain source of a dynamic band: shows the instance whose signal drives the band's
    detector ("external" for the effect's second input, "-" for none) and offers the choices in
    a menu on a click. A choice is one undo step "change side chain" on the history above.
    Holds the band weakly: once it has gone the chooser shows nothing new and offers nothing.
    [message thread]
*/
class SideChainSourceChooser : public juce::Label,
                               public juce::ChangeListener
{
public:
    /** Menu ids beside the instances' 1-based positions in the instance list. */
    enum MenuIds { noneId = 1000, externalId = 1001 };

    explicit SideChainSourceChooser (eq::EQSceneBand& band);
    ~SideChainSourceChooser() override;

    /** The text for the band's state now. */
    void refresh();

    /** Shows the source menu through the user-choice service; acts on the answer. */
    void showSourceMenu();

    eq::EQSceneBand* getBand() const;

    void changeListenerCallback (juce::ChangeBroadcaster*) override     { refresh(); }
    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    juce::WeakReference<eq::EQSceneBand> band;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SideChainSourceChooser)
};

/** A slider of the band editor: it drives the same parameter of the other selected bands too,
    which take the primary parameter's value after every drag step and wheel turn, so that one
    gesture sets them all alike (and is one step). [message thread] */
class BandSlider : public gui::ToolbarSlider
{
public:
    using ToolbarSlider::ToolbarSlider;

    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandSlider)
};

/** Sets every extra parameter of the slider to the primary parameter's value, under the lock
    above the slider. */
void alignExtraParameters (gui::ParameterSlider& slider);

/** A slider of a dynamic band's setting whose right-click menu holds the parameter's modulation
    entries, handed on with the slider's target index, followed by the variant's own entries.
    Holds the band weakly. [message thread]
*/
class DynamicBandSlider : public BandSlider
{
public:
    void mouseUp (const juce::MouseEvent& e) override;

    /** Shows the menu through the user-choice service; acts on the answer. */
    void showMenu (juce::Component* origin);

    eq::EQSceneBand* getBand() const;

protected:
    DynamicBandSlider (eq::EQSceneBand& band, core::Parameter* parameter, int modulationTargetIndex);

    /** The band's parameter that the modulation entries are for; null without one. */
    virtual core::Parameter* getMenuParameter (eq::EQSceneBand& band) const = 0;

    /** Adds the variant's own entries after the modulation entries. */
    virtual void addOwnMenuItems (juce::PopupMenu&, eq::EQSceneBand&) {}

    /** Acts on one of the variant's own entries; answers whether the id was one. */
    virtual bool handleOwnMenuResult (int, eq::EQSceneBand&)     { return false; }

    /** Hands a modulation entry to the parameter with the slider's target index. */
    virtual void handleModulationResult (int result, juce::Component* origin);

private:
    juce::WeakReference<eq::EQSceneBand> band;
    int targetIndex;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicBandSlider)
};

/** The slider of a dynamic band's detector threshold. Its right-click menu holds the threshold's
    modulation entries (target index -1) and "bandpass detector", which switches the detector's
    band-pass filter in one undo step "change detector". [message thread]
*/
class DynamicBandThresholdSlider : public DynamicBandSlider
{
public:
    /** The menu id of "bandpass detector". */
    static constexpr int detectorId = 1000;

    explicit DynamicBandThresholdSlider (eq::EQSceneBand& band);

protected:
    core::Parameter* getMenuParameter (eq::EQSceneBand& band) const override;
    void addOwnMenuItems (juce::PopupMenu& menu, eq::EQSceneBand& band) override;
    bool handleOwnMenuResult (int chosen, eq::EQSceneBand& band) override;
};

/** The slider of a dynamic band's "ratio"; its right-click menu holds the ratio's modulation
    entries (target index 0). [message thread] */
class DynamicBandRatioSlider : public DynamicBandSlider
{
public:
    explicit DynamicBandRatioSlider (eq::EQSceneBand& band);

protected:
    core::Parameter* getMenuParameter (eq::EQSceneBand& band) const override;
};

/** The band's threshold (first detector setting), attack and release; null without dynamics. */
core::Parameter* getThresholdParameter (eq::EQSceneBand& band);
core::Parameter* getAttackParameter (eq::EQSceneBand& band);
core::Parameter* getReleaseParameter (eq::EQSceneBand& band);

/** Gives the controls that both band views show their ids, in the order of CommonBandSliders. */
void setCommonControlIds (std::initializer_list<juce::Component*> controls);

/** The sliders that the band editor and the band column both show, made on one band with their
    ids. [message thread] */
template <typename Slider>
struct CommonBandSliders
{
    explicit CommonBandSliders (eq::EQSceneBand& b)
        : frequency (&b.getFrequencyParameter(), {}, true),
          gain (&b.getGainParameter(), {}, true),
          width (&b.getWidthParameter(), {}, true),
          type (&b.getTypeParameter(), {}, false),
          channel (&b.getChannelParameter(), {}, false),
          attack (getAttackParameter (b), {}, false),
          release (getReleaseParameter (b), {}, false),
          dynamicsBypass (&b.getDynamicsBypassParameter(), {}, false),
          range (&b.getRangeParameter(), {}, false),
          linearPhase (&b.getLinearPhaseParameter(), {}, false)
    {
        setCommonControlIds ({ &frequency, &gain, &width, &type, &channel, &attack, &release, &dynamicsBypass, &range, &linearPhase });
    }

    Slider frequency, gain, width, type, channel, attack, release, dynamicsBypass, range, linearPhase;
};

/** Whether the band's side-chain choice matters: "ratio" is not 0 and dynamics are not bypassed. */
bool usesSideChain (eq::EQSceneBand& band);

/** The side-chain source and external flag as one undo step "change side chain" on the history
    above the component; applied at once without one. */
void changeSideChain (eq::EQSceneBand& band, const juce::String& sourceName, bool external,
                      const juce::Component* component);

/** The detector's band-pass filter on or off as one undo step "change detector" (its undo sets
    the opposite state); applied at once without a history. */
void changeDetector (eq::EQSceneBand& band, bool withBandPass, const juce::Component* component);

} // namespace tarq::eqgui
