// SPDX-License-Identifier: GPL-3.0-or-later
#include "EQBandGraphDotPane.h"

#include "Tarqlib/eqgui/EQPopup.h"
#include "Tarqlib/eqgui/SceneBroadcasters.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/LockSource.h"
#include "Tarqlib/eq/BandParameters.h"
#include "Tarqlib/eq/EQInstanceList.h"
#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/gui/UserChoices.h"
#include "Tarqlib/gui/CompPopup.h"
#include "Tarqlib/gui/LiveModifierKeys.h"
#include "Tarqlib/gui/SVGIcon.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/routing/MuteSolo.h"

namespace tarq::eqgui
{

namespace
{
    // The longest pause between two wheel events that still belong to one burst: 500 ms after the
    // last one continues it, 501 ms starts a new undo step.
    constexpr juce::uint32 wheelBurstMs = 500;
    const juce::Colour handleDark (0xff292928);

    // One wheel burst across the handles of the process: which band it turns and when it last did.
    juce::WeakReference<eq::EQSceneBand> wheelBand;
    // Compared as an unsigned difference from the current millisecond counter, so the result stays
    // right when the 32-bit counter wraps round to zero.
    juce::uint32 wheelTime = 0;

    /** An icon of the sheet for a menu entry: the look's icon size, in white. */
    std::unique_ptr<juce::Drawable> menuIcon (const juce::String& iconId)
    {
        // The entry simply gets no icon when the sheet is missing or the id is empty. Without a
        // look, the icon is 24 px.
        auto* icons = gui::SVGIcon::getInstance();

        if (icons == nullptr || iconId.isEmpty())
            return {};

        const auto* look = gui::TobbelLook::getInstance();
        return icons->createIcon (iconId, look != nullptr ? look->rowHeight : 24, juce::Colours::white);
    }

    /** The options of the parameter with ids firstId + 1, ... as fillOptionsMenu makes them, each
        with its option's icon. */
    void addOptionsWithIcons (juce::PopupMenu& menu, const core::Parameter& parameter, int firstId)
    {
        // The options go into a scratch menu first, because their images are set on copies of the
        // items, which are then moved into the real menu one by one.
        juce::PopupMenu options;
        parameter.fillOptionsMenu (options, firstId);

        for (juce::PopupMenu::MenuItemIterator it (options); it.next();)
        {
            auto item = it.getItem();
            // Option ids start one above firstId, so with firstId 100 the item 103 is option 2.
            // Items at or below firstId, such as headers with id 0, keep the image they came with.
            const int index = item.itemID - firstId - 1;

            if (auto* option = parameter.getOption (index); option != nullptr && item.itemID > firstId)
                item.image = menuIcon (option->getIconName());

            menu.addItem (std::move (item));
        }
    }

    // The outline tells the filter kind: paint() passes square for a linear-phase band, and
    // hitTest() makes the same distinction.
    juce::Path shapeIn (juce::Rectangle<float> area, bool square)
    {
        juce::Path p;

        if (square)
            p.addRectangle (area);
        else
            p.addEllipse (area);

        return p;
    }
}

//==============================================================================
EQBandGUIGraphic::EQBandGUIGraphic (eq::EQSceneBand& bandToShow, EQBandGraphDotPane* owningPane, eq::EQScenes* editorInstance)
    : band (&bandToShow),
      scene (bandToShow.getScene()),
      editor (editorInstance),
      pane (owningPane)
{
    setComponentID ("EQGraphHandle");
    setAlwaysOnTop (true);
    // The painted image is kept until repaint() is called, so whatever paint() reads has to reach
    // changeListenerCallback() through one of the broadcasters followed in listen().
    setBufferedToImage (true);
    // JUCE builds its dragging hand from an embedded GIF whose decoder reads out of bounds:
    // the pointing hand is drawn by the system instead.
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Comes last, since listen() gathers its broadcasters through band, scene, editor and pane,
    // which the initialisers have set by now.
    listen (true);
}

// The audition has to end while the band and scene can still be reached, as it may have changed
// the type, width, scene gain or listen band. The handle stops listening after that.
EQBandGUIGraphic::~EQBandGUIGraphic()
{
    // An audition that is still running ends as the release would end it.
    endAudition();
    listen (false);

    // Hovering is a state of the band, not of this component. It would stay set after the handle
    // has gone, because no mouseExit() follows.
    if (auto* b = band.get())
        b->setHovered (false);

    // Only a popup anchored to this very handle is closed, and at once, since its anchor is about
    // to go. The getter that does not create the popup keeps a mere teardown from making one.
    if (auto* popup = gui::CompPopup::getInstanceWithoutCreating(); popup != nullptr && popup->getAnchor() == this)
        gui::CompPopup::hide (0);
}

// Starts or stops following everything that can move or recolour the handle. The list is gathered
// afresh for each call from the weak references, so objects that have gone by the time of listen
// (false) are left out.
void EQBandGUIGraphic::listen (bool start)
{
    auto sources = getSceneBroadcasters (scene.get(), editor.get());

    if (auto* b = band.get())
        sources.addArray (juce::Array<juce::ChangeBroadcaster*> { b, &b->getGainParameter(), &b->getFrequencyParameter(),
                                                                  &b->getWidthParameter(), &b->getTypeParameter(),
                                                                  &b->getChannelParameter(), &b->getLinearPhaseParameter() });

    if (auto* e = editor.get())
        sources.add (&e->getDotScaleParameter());

    if (auto* p = pane.getComponent())
        sources.add (&p->getLassoSelection());

    followBroadcasters (*this, sources, start);
}

eq::EQSceneBand* EQBandGUIGraphic::getBand() const
{
    return band.get();
}

// The sender is ignored: each message recomputes both place and look. The repaint is needed as
// well, because a new colour or type can leave the bounds as they were.
void EQBandGUIGraphic::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateBounds();
    repaint();
}

bool EQBandGUIGraphic::isSelected() const
{
    auto* p = pane.getComponent();
    auto* b = band.get();
    return p != nullptr && b != nullptr && p->getLassoSelection().isSelected (b);
}

// The centre in the parent's coordinates. Frequency position p maps to p * (w - 1), the same
// column rule as the curves: p 0.25 in a parent 401 wide gives x 100. The gain value is a fraction
// from -1 to 1 of the scene's dB scale, which gainToY() turns into a share of the height. Without
// a scene the scale is linear, so a fraction of 0.5 gives 0.25 of the height. Returns the origin
// without a band or parent.
juce::Point<float> EQBandGUIGraphic::getTargetCentre() const
{
    auto* b = band.get();
    auto* parent = getParentComponent();

    if (b == nullptr || parent == nullptr)
        return {};

    const double w = parent->getWidth(), h = parent->getHeight();
    const double p = b->getFrequencyParameter().getValue();
    auto* s = scene.get();
    const double fraction = b->getGainParameter().getValue();
    const double y = s != nullptr ? s->gainToY (fraction * s->getScaleDb()) : 0.5 - 0.5 * fraction;
    return { (float) (p * (w - 1.0)), (float) (h * y) };
}

// Places the square component round the target centre. At dot scale 1 the side is 30, so a centre
// at (100, 50) gives the top left corner (85, 35). At scale 0 the side is 0 and the handle is
// hidden.
void EQBandGUIGraphic::updateBounds()
{
    auto* b = band.get();
    auto* s = scene.get();

    if (b == nullptr || getParentComponent() == nullptr)
    {
        setVisible (false);
        return;
    }

    const double dotScale = editor.get() != nullptr ? editor->getDotScaleParameter().getValue() : 1.0;
    const int side = (int) (30.0 * dotScale);
    // The scene's own listen band, which audition() drives, gets no visible handle even if it is
    // in the list.
    const bool listenBand = s != nullptr && &s->getSceneBand() == b;
    setVisible (side > 0 && b->isShownInView() && ! listenBand);

    const auto centre = getTargetCentre();
    setBounds (juce::roundToInt (centre.x - 0.5f * side), juce::roundToInt (centre.y - 0.5f * side), side, side);
}

// Paints from back to front: hover disc, dark body, coloured shape with the icon cut out,
// selection ring. Sizes follow the width, so at 30 px the body is 24 px, the icon 15 px and the
// ring 27 px.
void EQBandGUIGraphic::paint (juce::Graphics& g)
{
    auto* b = band.get();

    if (b == nullptr)
        return;

    auto& look = *gui::TobbelLook::getInstance();
    const float w = (float) getWidth();
    const auto bounds = getLocalBounds().toFloat();
    const bool square = b->isLinearPhase();
    auto* s = scene.get();
    const int channel = b->getChannelIndex();
    // Channel 0 stands for all channels. The editor's lookup takes it as -1, while the fallback
    // without an editor takes it as index 4; the other channels are passed as channel - 1 in both
    // cases.
    auto colour = editor.get() != nullptr ? editor->getBandColour (channel - 1, s != nullptr ? s->getOwner() : nullptr)
                                          : eq::ChannelSwitches::getChannelColourByIndex (channel == 0 ? 4 : channel - 1);

    // A band that does not count in the scene, or whose scene has gone, is drawn at 30 percent of
    // its opacity.
    if (s == nullptr || ! s->isActiveBand (b))
        colour = colour.withMultipliedAlpha (0.3f);

    if (b->isHovered())
    {
        g.setColour (look.highlightColour.withAlpha (0.2f));
        g.fillEllipse (bounds.withSizeKeepingCentre (w - 3.0f, w - 3.0f));
    }

    auto shape = shapeIn (bounds.withSizeKeepingCentre (0.8f * w, 0.8f * w), square);
    g.setColour (handleDark);
    g.fillPath (shape);

    // The type's icon is cut out of the shape (even-odd), so it shows in the dark colour.
    if (auto* option = b->getTypeParameter().findCurrentOption())
    {
        auto icon = gui::SVGIcon::getInstance()->getPath (option->getIconName());

        if (! icon.isEmpty())
        {
            icon.applyTransform (icon.getTransformToScaleToFit (bounds.withSizeKeepingCentre (0.5f * w, 0.5f * w), true));
            shape.addPath (icon);
            shape.setUsingNonZeroWinding (false);
        }
    }

    g.setColour (colour);

    // A dynamic band shows only the dashed outline of shape and icon, 1 px on and 2 px off, over
    // the dark body. createDashedStroke() delivers the dashes as an outline to be filled, hence
    // fillPath().
    if (b->isDynamic())
    {
        const float dashes[] = { 1.0f, 2.0f };
        juce::Path dashed;
        juce::PathStrokeType (1.0f).createDashedStroke (dashed, shape, dashes, 2);
        g.fillPath (dashed);
    }
    else
    {
        g.fillPath (shape);
    }

    if (isSelected())
    {
        const auto inner = shapeIn (bounds.withSizeKeepingCentre (w - 3.0f, w - 3.0f), square);
        g.setColour (colour);
        g.strokePath (inner, juce::PathStrokeType (2.0f));
        g.setColour (look.highlightColour.withAlpha (0.5f));
        g.fillPath (inner);
    }
}

// A square handle takes the mouse in its whole bounds. A round one takes it within half the width
// plus 1 px, measured from the pixel's middle: 16 px for a 30 px handle. The corners thus let
// clicks through to what lies beneath.
bool EQBandGUIGraphic::hitTest (int x, int y)
{
    auto* b = band.get();

    if (b == nullptr)
        return false;

    if (b->isLinearPhase())
        return true;

    const auto centre = getLocalBounds().toFloat().getCentre();
    return centre.getDistanceFrom ({ (float) x + 0.5f, (float) y + 0.5f }) <= 0.5f * (float) getWidth() + 1.0f;
}

//==============================================================================
void EQBandGUIGraphic::mouseEnter (const juce::MouseEvent&)
{
    if (auto* b = band.get())
    {
        b->setHovered (true);
        showBandPopup (b, this);
    }
}

void EQBandGUIGraphic::mouseExit (const juce::MouseEvent&)
{
    if (auto* b = band.get())
        b->setHovered (false);

    // The popup goes after a delay of 1000 ms here, unlike in the destructor, where it has to go
    // at once.
    if (gui::CompPopup::getInstanceWithoutCreating() != nullptr)
        gui::CompPopup::hide (1000);
}

// Looks the handles up anew from the weakly held bands, so a band that goes or loses its handle
// during the drag just drops out. This handle is left out, since the callers treat it separately.
juce::Array<EQBandGUIGraphic*> EQBandGUIGraphic::coMovingHandles() const
{
    juce::Array<EQBandGUIGraphic*> found;

    if (auto* p = pane.getComponent())
        for (auto& other : coMoving)
            if (auto* h = p->findHandle (other.get()); h != nullptr && h != this)
                found.add (h);

    return found;
}

// Sets the starting point that dragBy() adds its offset to. It has to run for this handle and for
// each co-moving one before the first drag step.
void EQBandGUIGraphic::beginDrag()
{
    auto* b = band.get();

    if (b == nullptr)
        return;

    b->getWidthParameter().updateNormalisedValue();
    b->getGainParameter().updateNormalisedValue();
    b->getFrequencyParameter().updateNormalisedValue();
    centreAtDown = getTargetCentre();
}

// Lets the user hear the band while Alt or the middle button is held. mouseDown() calls it with
// atPress true, each drag step with false. In legacy mode it alters the band's type and the scene
// gain; otherwise it steers the scene's separate listen band and leaves this band alone.
// endAudition() undoes either.
void EQBandGUIGraphic::audition (bool on, bool atPress)
{
    auto* b = band.get();
    auto* s = scene.get();
    auto* instance = s != nullptr ? s->getOwner() : nullptr;

    if (b == nullptr || s == nullptr)
        return;

    const bool legacy = instance != nullptr && instance->getMonitorLegacyModeParameter().getValue() != 0.0;
    const juce::ScopedLock sl (core::LockSource::findLock (*this));

    if (legacy)
    {
        // Letting go of Alt during a drag changes nothing in legacy mode: the altered type and
        // gain stay until endAudition() puts them back.
        if (! on)
            return;

        auditioning = true;

        if (atPress && b->getTypeIndex() != eq::bandPass)
            b->getTypeParameter().setValue (eq::bandPass);

        if (! atPress)
        {
            // Built on the gain stored at the press, not on the current one, so repeated drag
            // steps do not add up. A scene at -2 dB with a band at +3 dB goes to -2 + 6 + 3 = 7
            // dB.
            const double raised = sceneGainAtDown + 6.0 + b->getGainDb();

            if (s->getGainParameter().getValue() != raised)
                s->getGainParameter().setValue (raised);
        }

        return;
    }

    auto& listenBand = s->getSceneBand();
    // Once set, this stays set for the rest of the press even if Alt is released. endAudition()
    // returns early without it, and the channel override would then be left in place.
    auditioning = auditioning || on;
    listenBand.setListening (on);

    // The listen band has to be unmuted exactly while listening. The test sends the mute message
    // only when the state really changes, not at each mouse move.
    if (listenBand.isMuted() == on)
    {
        listenBand.setMuted (! on);
        listenBand.sendMuteSoloChange();
    }

    if (atPress)
        listenBand.getWidthParameter().setValue (b->getWidthParameter().getValue());

    listenBand.getFrequencyParameter().setValue (b->getFrequencyParameter().getValue());

    // The listen channel follows the band's channel only from the first drag step on, and only if
    // the instance's setting asks for it; a mere press leaves it alone.
    if (! atPress && on && instance != nullptr && instance->getMonitorFollowChannelParameter().getValue() != 0.0)
        s->setListenChannelOverride (b->getChannelIndex());
}

// Does nothing unless audition() was switched on since the press, so it can be called on each
// release and again from the destructor.
void EQBandGUIGraphic::endAudition()
{
    auto* b = band.get();
    auto* s = scene.get();

    if (! auditioning || b == nullptr || s == nullptr)
        return;

    auditioning = false;
    auto* instance = s->getOwner();
    const bool legacy = instance != nullptr && instance->getMonitorLegacyModeParameter().getValue() != 0.0;
    const juce::ScopedLock sl (core::LockSource::findLock (*this));

    if (legacy)
    {
        if (b->getTypeIndex() != typeAtDown)
            b->getTypeParameter().setValue (typeAtDown);

        // Scene gain and width go back to the values mouseDown() stored, whatever they were set to
        // during the audition.
        s->getGainParameter().setValue (sceneGainAtDown);
        b->getWidthParameter().setValue (widthAtDown);
        return;
    }

    s->setListenChannelOverride (-1);
    auto& listenBand = s->getSceneBand();

    if (! listenBand.isMuted())
    {
        listenBand.setMuted (true);
        listenBand.sendMuteSoloChange();
    }

    listenBand.setListening (false);
}

void EQBandGUIGraphic::mouseDown (const juce::MouseEvent& e)
{
    auto* b = band.get();
    auto* p = pane.getComponent();
    dragging = false;
    coMoving.clear();

    if (b == nullptr || p == nullptr)
        return;

    beginDrag();
    // Type, width and scene gain are stored before audition() is called, because in legacy mode
    // that call already changes the type. Stored later, the release would restore the auditioned
    // state.
    typeAtDown = b->getTypeIndex();
    widthAtDown = b->getWidthParameter().getValue();

    if (auto* s = scene.get())
        sceneGainAtDown = s->getGainParameter().getValue();

    audition (gui::LiveModifierKeys::get().isAltDown() || e.mods.isAltDown() || e.mods.isMiddleButtonDown(), true);

    if (! (e.mods.isLeftButtonDown() || e.mods.isRightButtonDown() || e.mods.isMiddleButtonDown()))
        return;

    auto& selection = p->getLassoSelection();
    // JUCE leaves the selection unchanged when the pressed item is already in it, so pressing one
    // of several selected bands keeps them together for the drag.
    selection.addToSelectionOnMouseDown (b, e.mods);

    if (! isSelected())
        return;

    // The other selected bands move along if they have a handle in this pane. Each notes its own
    // starting centre, so the group keeps its layout.
    for (auto* item : selection.getItemArray())
    {
        auto* other = dynamic_cast<eq::EQSceneBand*> (item);
        auto* h = p->findHandle (other);

        if (other == nullptr || h == nullptr || h == this)
            continue;

        h->beginDrag();
        coMoving.emplace_back (other);
    }
}

// The inverse mapping, from pixels to values, always from the centre at the press: a point dragged
// past the edge is clamped but finds its old distance to the others on the way back. In a parent
// of 401 by 200, the centre (100, 50) gives position 0.25 and gain (0.5 - 0.25) * 2 = 0.5. A
// parent of 1 px or less is refused, as w - 1 is the divisor.
void EQBandGUIGraphic::dragBy (juce::Point<int> offset)
{
    auto* b = band.get();
    auto* parent = getParentComponent();

    if (b == nullptr || parent == nullptr || parent->getWidth() <= 1 || parent->getHeight() <= 1)
        return;

    const auto centre = (centreAtDown + offset.toFloat()).roundToInt();
    const double p = juce::jlimit (0.0, 1.0, centre.x / (parent->getWidth() - 1.0));
    const double gain = juce::jlimit (-1.0, 1.0, (0.5 - centre.y / (double) parent->getHeight()) * 2.0);

    const juce::ScopedLock sl (core::LockSource::findLock (*this));

    if (b->getGainParameter().getValue() != gain)
        b->getGainParameter().setValue (gain);

    if (b->getFrequencyParameter().getValue() != p)
        b->getFrequencyParameter().setValue (p);
}

void EQBandGUIGraphic::mouseDrag (const juce::MouseEvent& e)
{
    if (band.get() == nullptr || ! (e.mods.isLeftButtonDown() || e.mods.isRightButtonDown() || e.mods.isMiddleButtonDown()))
        return;

    // A press without movement stays a click. Once the drag has begun, offset zero counts too, so
    // the band can be brought back to where it started.
    if (juce::roundToInt (e.getDistanceFromDragStart()) == 0 && ! dragging)
        return;

    dragging = true;
    const auto offset = e.getOffsetFromDragStart();
    dragBy (offset);

    // The listen band follows the band where the drag has just put it.
    audition (gui::LiveModifierKeys::get().isAltDown() || e.mods.isAltDown() || e.mods.isMiddleButtonDown(), false);

    for (auto* h : coMovingHandles())
        h->dragBy (offset);
}

// The drag steps pass no history to setValue(), so the undo step is recorded once here for the
// whole drag. All handles that moved get the same history and thus share one transaction.
void EQBandGUIGraphic::endDrag (bool, core::TarqHistory* history)
{
    if (auto* b = band.get())
    {
        b->getGainParameter().recordUndoStep (history);
        b->getFrequencyParameter().recordUndoStep (history);
    }
}

void EQBandGUIGraphic::mouseUp (const juce::MouseEvent& e)
{
    auto* b = band.get();

    if (b == nullptr)
        return;

    // Ends the audition before anything else, so that the type, width and gain it borrowed are
    // restored before an undo step is recorded or a menu opens.
    endAudition();

    if (dragging)
    {
        dragging = false;
        auto* history = core::HistorySource::beginNewTransaction ("drag band", this);
        endDrag (true, history);

        for (auto* h : coMovingHandles())
            h->endDrag (true, history);

        coMoving.clear();
        return;
    }

    // JUCE still reports the released button as down in mouseUp(), which is how a right click is
    // told from a middle click here.
    if (e.mods.isRightButtonDown())
    {
        showMenu();
        return;
    }

    if (e.mods.isMiddleButtonDown())
    {
        if (gui::LiveModifierKeys::get().isAltDown() || e.mods.isAltDown())
        {
            b->setSoloed (! b->isSoloed());
            b->sendMuteSoloChange();
        }
        else
        {
            const juce::ScopedLock sl (core::LockSource::findLock (*this));

            // With a history the mute goes through an undoable action; without one it is switched
            // directly and the mute change is announced here.
            if (auto* history = core::HistorySource::beginNewTransaction ("toggle mute", this))
            {
                history->perform (new routing::UndoAbleMutoSoloChange (*b));
            }
            else
            {
                b->setMuted (! b->isMuted());
                b->sendMuteSoloChange();
            }
        }

        if (auto* s = scene.get())
            s->sendChangeMessage();
    }
}

// Builds the menu for the selected bands, or for this band if none is selected. Ticks and options
// are taken from this band. The id ranges have to match carryOut(): 1 to 4 for actions, from 100
// type, 150 kind, 200 channel, 1000 copy and 2000 move.
void EQBandGUIGraphic::showMenu()
{
    auto* b = band.get();
    auto* p = pane.getComponent();

    if (b == nullptr || p == nullptr)
        return;

    // The bands the entries act on: the selected bands of this pane's handles, last selected first.
    std::vector<juce::WeakReference<eq::EQSceneBand>> bands;
    const auto selected = p->getLassoSelection().getItemArray();

    for (int i = selected.size(); --i >= 0;)
        if (auto* other = dynamic_cast<eq::EQSceneBand*> (selected.getUnchecked (i)); other != nullptr && p->findHandle (other) != nullptr)
            bands.emplace_back (other);

    if (bands.empty())
        bands.emplace_back (b);

    juce::PopupMenu menu;
    menu.addItem (1, "remove", true, false, menuIcon ("delete"));
    menu.addItem (2, "duplicate", true, false, menuIcon ("duplicate"));
    menu.addItem (3, "mirror", true, false, menuIcon ("mirrorY"));
    menu.addItem (4, "enabled", true, ! b->isMuted(), menuIcon ("power"));
    menu.addSectionHeader ("filter type");
    addOptionsWithIcons (menu, b->getTypeParameter(), 100);
    menu.addSectionHeader ("filter kind");
    addOptionsWithIcons (menu, b->getLinearPhaseParameter(), 150);
    menu.addSectionHeader ("target channel");
    addOptionsWithIcons (menu, b->getChannelParameter(), 200);
    menu.addSectionHeader ("track");

    std::vector<juce::WeakReference<eq::EQScenes>> instances;
    juce::PopupMenu moveTo, copyTo;
    auto* own = b->getScene() != nullptr ? b->getScene()->getOwner() : nullptr;

    if (auto* registry = eq::EQInstanceList::getInstance())
    {
        for (int n = registry->getNumItems(); --n >= 0;)
        {
            auto* instance = registry->getInstanceAt (n);
            const int index = (int) instances.size();
            // The menu id holds the place in this vector, not in the registry, which is walked
            // backwards. With three instances, the registry's last one is index 0 and gets the ids
            // 2000 and 1000.
            instances.emplace_back (instance);
            // Moving to the band's own instance is disabled, while copying there is allowed.
            moveTo.addItem (2000 + index, instance->getName(), instance != own, instance == own);
            copyTo.addItem (1000 + index, instance->getName(), true, instance == own);
        }
    }

    menu.addSubMenu ("move to", moveTo);
    menu.addSubMenu ("copy to", copyTo);

    // The menu answers later, when the handle, bands or instances may have gone. Hence the safe
    // pointer and the weak references in the lambda; result 0 means nothing was chosen.
    juce::Component::SafePointer<juce::Component> self (this);
    gui::UserChoices::getCurrent().showMenu (menu, [self, bands, instances] (int result)
    {
        if (auto* handle = self.getComponent(); handle != nullptr && result != 0)
            carryOut (result, handle, bands, instances);
    });
}

// Carries out one menu choice on all given bands within a single transaction, so that one undo
// takes back the lot. The id alone decides: 103 selects from the type options, 1002 copies to
// instances[2], 2002 moves there. Ids outside the ranges return before a transaction is begun.
void EQBandGUIGraphic::carryOut (int result, juce::Component* handle, const std::vector<juce::WeakReference<eq::EQSceneBand>>& bands,
                                 const std::vector<juce::WeakReference<eq::EQScenes>>& instances)
{
    juce::String name;

    if (result == 1)                    name = "remove";
    else if (result == 2)               name = "duplicate";
    else if (result == 3)               name = "mirror band(s)";
    else if (result == 4)               name = "toggle mute";
    else if (result > 100 && result < 150)  name = "change type";
    else if (result > 150 && result < 200)  name = "change kind";
    else if (result > 200 && result < 1000) name = "change channel";
    else if (result >= 1000 && result < 2000) name = "copy band";
    else if (result >= 2000)            name = "move band";
    else                                return;

    eq::EQScenes* target = nullptr;

    if (result >= 1000)
    {
        const auto index = (size_t) (result >= 2000 ? result - 2000 : result - 1000);
        target = index < instances.size() ? instances[index].get() : nullptr;

        if (target == nullptr)
            return;     // the instance went while the menu was open
    }

    auto* history = core::HistorySource::beginNewTransaction (name, handle);
    const juce::ScopedLock sl (core::LockSource::findLock (*handle));

    for (auto& weak : bands)
    {
        auto* b = weak.get();

        // A band may have gone since the menu was opened; the others are still handled.
        if (b == nullptr)
            continue;

        if (result == 1)
        {
            b->moveToTrash (history);
        }
        else if (result == 2)
        {
            b->duplicate (nullptr, history);
        }
        else if (result == 3)
        {
            // Mirroring flips the sign of the gain, so a fraction of 0.4 becomes -0.4, while
            // frequency and width stay.
            b->getGainParameter().setValue (-b->getGainParameter().getValue(), history);
        }
        else if (result == 4)
        {
            if (history != nullptr)
            {
                history->perform (new routing::UndoAbleMutoSoloChange (*b));
            }
            else
            {
                b->setMuted (! b->isMuted());
                b->sendMuteSoloChange();
            }
        }
        else if (result < 150)
        {
            b->getTypeParameter().selectOption (result, 100, history);
        }
        else if (result < 200)
        {
            b->getLinearPhaseParameter().selectOption (result, 150, history);
        }
        else if (result < 1000)
        {
            b->getChannelParameter().selectOption (result, 200, history);
        }
        else
        {
            // A new band in the target's scene takes the whole state of this one (not its id).
            juce::XmlElement holder ("holder");
            b->addToXml (holder, 0);
            auto* state = holder.getFirstChildElement();
            // The position and gain given here are placeholders: the attributes read below replace
            // them with those of the source band.
            auto* copy = target->getScene().addBand (0.0, 0.0, history, 0);

            if (state == nullptr || copy == nullptr)
                continue;

            state->removeAttribute ("id");
            copy->readXmlAttributes (*state, 0, history);

            // For a move, the source goes to the trash only after its copy has taken over the
            // state, so a copy that could not be made leaves the source in place.
            if (result >= 2000)
                b->moveToTrash (history);
        }
    }
}

void EQBandGUIGraphic::mouseDoubleClick (const juce::MouseEvent& e)
{
    auto* b = band.get();

    if (b == nullptr || dragging || ! e.mods.isLeftButtonDown())
        return;

    // Without a history nothing goes to the trash.
    if (auto* history = core::HistorySource::beginNewTransaction ("remove", this))
    {
        const juce::ScopedLock sl (core::LockSource::findLock (*this));
        b->moveToTrash (history);
    }
}

// Changes the width by 2 percent of its range per wheel event, or 0.2 percent when finer. Over a
// range of 0 to 1 that is 0.02 or 0.002. Alt reverses whichever direction the instance's setting
// gives.
void EQBandGUIGraphic::turnWheel (double direction, bool alt, bool finer)
{
    auto* b = band.get();
    auto* instance = scene.get() != nullptr ? scene->getOwner() : nullptr;

    if (b == nullptr)
        return;

    const bool inverted = (instance != nullptr && instance->getInvertQWheelParameter().getValue() > 0.0) != alt;
    auto& width = b->getWidthParameter();
    const double step = 0.01 * (width.getMaximum() - width.getMinimum()) * (finer ? 0.1 : 1.0);
    const double value = width.getValue() + step * direction * 2.0 * (inverted ? -1.0 : 1.0);
    const juce::ScopedLock sl (core::LockSource::findLock (*this));
    // Uses the current history without beginning a transaction, so the step joins the one that
    // mouseWheelMove() opened for the burst.
    width.setValue (value, core::HistorySource::findHistory (this));
}

void EQBandGUIGraphic::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    auto* b = band.get();

    if (b == nullptr)
        return;

    const auto keys = gui::LiveModifierKeys::get();
    const double direction = wheel.deltaY > 0.0f ? 1.0 : -1.0;
    const auto now = juce::Time::getMillisecondCounter();

    // One "changeQ" step per burst: it ends after a pause or when another band is turned.
    if (auto* history = core::HistorySource::findHistory (this))
        if (history->getCurrentTransactionName() != "changeQ" || wheelBand.get() != b || now - wheelTime > wheelBurstMs)
            history->beginNewTransaction ("changeQ");

    wheelBand = b;
    wheelTime = now;
    const bool finer = keys.isShiftDown() || keys.isCtrlDown() || keys.isAltDown();
    turnWheel (direction, keys.isAltDown(), finer);

    // The other selected bands turn by the same rule, each over its own width range. This handle
    // is skipped, as it has already been turned.
    if (isSelected())
        if (auto* p = pane.getComponent())
            for (auto* item : p->getLassoSelection().getItemArray())
                if (auto* h = p->findHandle (dynamic_cast<eq::EQSceneBand*> (item)); h != nullptr && h != this)
                    h->turnWheel (direction, keys.isAltDown(), finer);
}

//==============================================================================
EQBandGraphDotPane::EQBandGraphDotPane (eq::EQScene& sceneToEdit, eq::EQScenes* editorInstance)
    : scene (&sceneToEdit),
      editor (editorInstance != nullptr ? editorInstance : sceneToEdit.getOwner()),
      addAreas (sceneToEdit, editorInstance != nullptr ? editorInstance : sceneToEdit.getOwner())
{
    addAndMakeVisible (addAreas);
    // The add areas cover the whole pane and would take its clicks. Listening to them and their
    // children brings those events here, in the coordinates of the child, which is why the mouse
    // methods convert them with getEventRelativeTo().
    addAreas.addMouseListener (this, true);
    addChildComponent (lasso);
    sceneToEdit.addChangeListener (this);

    if (auto* list = getBandList())
        list->addChangeListener (this);

    if (auto* e = editor.get())
        e->getChildren().getCurveSelection().addChangeListener (this);

    rebuildWhenChanged();
}

EQBandGraphDotPane::~EQBandGraphDotPane()
{
    addAreas.removeMouseListener (this);

    if (auto* s = scene.get())
        s->removeChangeListener (this);

    if (auto* list = getBandList())
        list->removeChangeListener (this);

    if (auto* e = editor.get())
        e->getChildren().getCurveSelection().removeChangeListener (this);

    // The handles go while the pane is still whole, because their destructors call back into
    // getLassoSelection() to stop listening.
    handles.clear();
}

// The editor's active bands come first, the scene's own list only when there is no editor
// instance. Handles, selection and listeners all depend on this choice. Null when both have gone.
core::ListReadInterface* EQBandGraphDotPane::getBandList() const
{
    if (auto* e = editor.get())
        return &e->getChildren().getActiveBandLists();

    if (auto* s = scene.get())
        return &static_cast<routing::TypedAudioItemList<eq::EQSceneBand>&> (*s);

    return nullptr;
}

juce::SelectedItemSet<core::ListItem*>& EQBandGraphDotPane::getLassoSelection()
{
    if (auto* list = getBandList())
        return list->getSelection();

    // Keeps the returned reference valid when there is no band list left to supply a selection.
    return ownSelection;
}

EQBandGUIGraphic* EQBandGraphDotPane::findHandle (const eq::EQSceneBand* band) const
{
    if (band != nullptr)
        for (auto* h : handles)
            if (h->getBand() == band)
                return h;

    return nullptr;
}

void EQBandGraphDotPane::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rebuildWhenChanged();
}

// Makes new handles only when the bands or their order differ from the last build. Otherwise the
// present ones are just moved and repainted, which keeps a running drag or hover alive.
void EQBandGraphDotPane::rebuildWhenChanged()
{
    juce::Array<eq::EQSceneBand*> current;

    if (auto* list = getBandList())
        for (int i = 0; i < list->getNumItems(); ++i)
            if (auto* b = dynamic_cast<eq::EQSceneBand*> (list->getItem (i)))
                current.add (b);

    if (current == builtFrom)
    {
        for (auto* h : handles)
        {
            h->updateBounds();
            h->repaint();
        }

        return;
    }

    handles.clear();

    // Goes from the last band to the first, and each new handle lands above the earlier ones.
    // Where handles overlap, the first band of the list is therefore on top.
    for (int i = current.size(); --i >= 0;)
    {
        auto* h = handles.add (new EQBandGUIGraphic (*current.getUnchecked (i), this, editor.get()));
        addAndMakeVisible (h);
        h->updateBounds();
    }

    builtFrom = current;
}

void EQBandGraphDotPane::resized()
{
    addAreas.setBounds (getLocalBounds());
    lasso.toFront (false);
}

void EQBandGraphDotPane::findLassoItemsInArea (juce::Array<core::ListItem*>& items, const juce::Rectangle<int>& area)
{
    // A handle counts as caught when its bounds, less 4 px on each side, lie wholly inside the
    // lasso: for one of 30 px, the inner 22 px. Hidden handles cannot be caught.
    for (auto* h : handles)
        if (h->isVisible() && h->getBand() != nullptr && area.contains (h->getBounds().reduced (4)))
            items.add (h->getBand());
}

void EQBandGraphDotPane::mouseDown (const juce::MouseEvent& e)
{
    lasso.beginLasso (e.getEventRelativeTo (this), this);
    lassoing = true;
}

void EQBandGraphDotPane::mouseDrag (const juce::MouseEvent& e)
{
    if (lassoing)
        lasso.dragLasso (e.getEventRelativeTo (this));
}

void EQBandGraphDotPane::mouseUp (const juce::MouseEvent& e)
{
    const auto local = e.getEventRelativeTo (this);

    // Without movement it was a click on the background: the right button offers a new band at
    // that point, another one clears the selection and asks for a peak reset. The lasso is ended
    // in either case.
    if (juce::roundToInt (e.getDistanceFromDragStart()) == 0)
    {
        if (e.mods.isRightButtonDown())
        {
            offerBandTypes (local.getPosition());
        }
        else
        {
            getLassoSelection().deselectAll();

            if (auto* ed = editor.get())
                ed->getTaps().getSettings().getSettings().requestPeakReset();
        }
    }

    lasso.endLasso();
    lassoing = false;
}

void EQBandGraphDotPane::offerBandTypes (juce::Point<int> position)
{
    const int w = getWidth(), h = getHeight();

    if (w <= 1 || h <= 1)
        return;

    // The same mapping as in dragBy(), so the new band's handle appears where the click was. It is
    // worked out now, as the pane may have another size by the time a type is chosen.
    const double p = juce::jlimit (0.0, 1.0, position.x / (w - 1.0));
    const double gain = juce::jlimit (-1.0, 1.0, (0.5 - position.y / (double) h) * 2.0);
    juce::Component::SafePointer<EQBandGraphDotPane> self (this);

    eq::BandTypeParameter::showBandTypeMenu ([self, p, gain] (int type)
    {
        auto* pane = self.getComponent();

        if (pane == nullptr || type < 0)
            return;

        // The target scene is looked up when the type is chosen, not when the menu opens, so the
        // band goes to the scene that is active then. The pane's own scene serves if no active one
        // is found.
        auto* ed = pane->editor.get();
        auto* target = ed != nullptr ? ed->getChildren().getActiveScenes() : nullptr;
        auto* s = target != nullptr ? &target->getScene() : pane->scene.get();

        if (s == nullptr)
            return;

        auto* history = core::HistorySource::beginNewTransaction ("add band", pane);
        const juce::ScopedLock sl (core::LockSource::findLock (*pane));
        s->addBand (p, gain, history, type);
    });
}

} // namespace tarq::eqgui
