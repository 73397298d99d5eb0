// SPDX-License-Identifier: GPL-3.0-or-later
#include "EQBandEditorGUI.h"

#include "Tarqlib/eq/EQScene.h"
#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/EQSceneBand.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/gui/Translate.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/TarqHistory.h"

namespace tarq::eqgui
{

// Lays out and runs the one-row band editor, and holds the helpers that band views share for ids,
// tooltips, outline and choice of list. refresh() ties the row to the selection: it runs at
// construction, after each change message and after a move to another parent, and binds every
// slider to the matching parameters of the other selected bands. Button clicks go either to
// deleteBands() or to the base row. The band is held weakly, so the methods that act on it check
// it first.
void followShownBandList (gui::AudioItemCompLight& view)
{
    // A view placed directly in a RowContainer keeps the list it already has. Without a
    // BandListSource above it, a view keeps its list too.
    if (dynamic_cast<gui::RowContainer*> (view.getParentComponent()) != nullptr)
        return;

    if (auto* source = view.findParentComponentOfClass<BandListSource>())
        if (auto* list = source->getShownBandList())
            view.setList (list);
}

void setCommonBandViewIds (gui::AudioItemComp& view)
{
    view.setComponentID ("SelectBandEditor");

    if (auto* label = view.getNameLabel())
        label->setComponentID ("BandName");

    view.getDeleteButton().setComponentID ("EQBandClearButton");
    view.getMuteButton().setComponentID ("EQBandMuteButton");
    view.getSoloButton().setComponentID ("BandSolo");

    auto* texts = gui::Translate::getInstance();

    // The ids are set by now; only the tooltips depend on the dictionary.
    if (texts == nullptr)
        return;

    view.getDeleteButton().setTooltip (texts->translateId ("EQBand", 4));
    view.getMuteButton().setTooltip (texts->translateId ("EQBand", 6));
    view.getSoloButton().setTooltip (texts->translateId ("EQBand", 7));
}

void paintBandShadeAndOutline (juce::Graphics& g, juce::Component& view, eq::EQSceneBand& band, float thickness)
{
    auto* look = gui::TobbelLook::getInstance();

    if (band.isMuted())
    {
        g.setColour (look->shadeColour);
        g.fillRect (view.getLocalBounds());
    }

    auto* scene = band.getScene();
    auto* instance = scene != nullptr ? scene->getOwner() : nullptr;

    if (instance == nullptr)
        return;

    g.setColour (instance->getColour().withAlpha (0.2f));
    // The stroke is centred on the bounds, so its outer half falls outside the view: a thickness
    // of 10 shows about 5 pixels along the straight edges.
    g.drawRoundedRectangle (view.getLocalBounds().toFloat(), 10.0f, thickness);
}

//==============================================================================
EQBandEditorGUI::EQBandEditorGUI (eq::EQSceneBand& b)
    : AudioItemComp (b),
      CommonBandSliders (b),
      band (&b),
      scene (b.getScene()),
      threshold (b),
      ratio (b),
      chooser (b)
{
    for (auto* c : std::initializer_list<juce::Component*> { &frequency, &gain, &width, &type, &linearPhase, &channel })
        addAndMakeVisible (c);

    bevel.setAlwaysOnTop (true);
    // The bevel covers the whole row and stays on top, so it has to let clicks through to the
    // controls below.
    bevel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (bevel);

    for (auto* c : std::initializer_list<juce::Component*> { &dynamicsBypass, &threshold, &ratio, &attack, &release, &range, &chooser })
        addAndMakeVisible (c);

    // The bands' changes and the selection arrive through the row's own listening.
    setCommonBandViewIds (*this);
    threshold.setComponentID ("BandDynamicThreshold");
    ratio.setComponentID ("BandDynamicRatio");

    const auto u = gui::TobbelLook::getInstance()->rowHeight;
    setSize (4 * u, 5 * u);
    // Comes after the sliders were added, because refresh() finds them among the children.
    refresh();
}

EQBandEditorGUI::~EQBandEditorGUI() = default;

eq::EQSceneBand* EQBandEditorGUI::getBand() const
{
    return band.get();
}

juce::Component& EQBandEditorGUI::getControl (Control control)
{
    // The order must match Control, since the enum value is the index. Values out of range are
    // clamped, so numControls answers the range slider.
    juce::Component* controls[] = { &frequency, &gain, &width, &type, &channel, &threshold, &ratio,
                                    &attack, &release, &chooser, &dynamicsBypass, &range };
    return *controls[juce::jlimit (0, (int) numControls - 1, (int) control)];
}

void EQBandEditorGUI::resized()
{
    AudioItemComp::resized();

    const auto b = getHeight();
    const auto a = getWidth();
    // For 800 x 30: c = (800 - 60) / 16 = 46 and labelWidth = 800 - 120 - 552 = 128. The name then
    // spans 60 to 188 and the twelve controls 188 to 740, where the two square buttons begin.
    // Pixels lost in the division go to the name; narrow rows clamp both widths to 0.
    const auto c = juce::jmax (0, (a - 2 * b) / 16);
    const auto labelWidth = juce::jmax (0, a - 4 * b - 12 * c);

    getMuteButton().setBounds (0, 0, b, b);
    getSoloButton().setBounds (b, 0, b, b);

    if (auto* label = getNameLabel())
        label->setBounds (2 * b, 0, labelWidth, b);

    auto x = 2 * b + labelWidth;

    for (int i = 0; i < numControls; ++i, x += c)
        getControl ((Control) i).setBounds (x, 0, c, b);

    linearPhase.setBounds (a - 2 * b, 0, b, b);
    getDeleteButton().setBounds (a - b, 0, b, b);
    bevel.setBounds (getLocalBounds());
}

void EQBandEditorGUI::paintOverChildren (juce::Graphics& g)
{
    auto* b = band.get();

    if (b == nullptr)
        return;

    AudioItemComp::paintOverChildren (g);
    paintBandShadeAndOutline (g, *this, *b, 10.0f);
}

void EQBandEditorGUI::refresh()
{
    auto* b = band.get();

    if (b == nullptr)
        return;

    chooser.setEnabled (usesSideChain (*b));

    const auto own = b->getParameters();
    const auto selected = getSelection().getItemArray();

    for (auto* child : getChildren())
    {
        auto* slider = dynamic_cast<gui::ParameterSlider*> (child);

        if (slider == nullptr)
            continue;

        // Clearing first drops bands that are no longer selected and keeps repeated refreshes from
        // adding a parameter twice.
        slider->removeExtraParameters();
        // Parameters are paired by position: a slider on the own band's index 3 also gets index 3
        // of each other selected band. This needs every band to list its parameters in the same
        // order. A slider whose parameter is not the band's own gets no extras.
        const auto index = own.indexOf (slider->getParameter());

        if (index < 0)
            continue;

        // The own band is the slider's primary parameter already: it is not driven twice.
        for (auto* item : selected)
            if (auto* other = dynamic_cast<eq::EQSceneBand*> (item); other != nullptr && other != b)
                if (auto* parameter = other->getParameters()[index])
                    slider->addParameter (parameter);
    }

    repaint();
}

void EQBandEditorGUI::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (band == nullptr)
        return;

    AudioItemComp::changeListenerCallback (source);
    refresh();
}

void EQBandEditorGUI::parentHierarchyChanged()
{
    AudioItemComp::parentHierarchyChanged();
    // The list may change here, and with it the selection, so the refresh has to follow.
    followShownBandList (*this);
    refresh();
}

void EQBandEditorGUI::buttonClicked (juce::Button* button)
{
    if (band == nullptr)
        return;

    if (button == &getDeleteButton())
        deleteBands();
    else if (button == &getMuteButton() || button == &getSoloButton())
        AudioItemComp::buttonClicked (button);
}

void EQBandEditorGUI::deleteBands()
{
    auto* b = band.get();

    // Without a history nothing goes: the trash needs one.
    auto* history = core::HistorySource::beginNewTransaction ("delete bands", this);

    if (b == nullptr || history == nullptr)
        return;

    // The selection is copied as weak references, because trashing one item may alter the
    // selection or delete another item.
    juce::Array<juce::WeakReference<core::ListItem>> taken;

    for (auto* item : getSelection().getItemArray())
        taken.add (item);

    if (taken.isEmpty())
        taken.add (b);

    // The loop touches only local variables, so it does not depend on this row outliving its band.
    // An item that has gone or is not removable is skipped.
    for (int i = taken.size(); --i >= 0;)
        if (auto* item = taken.getReference (i).get(); item != nullptr && item->isRemovable())
            item->moveToTrash (history);
}

} // namespace tarq::eqgui
