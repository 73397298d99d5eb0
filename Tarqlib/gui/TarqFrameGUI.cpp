// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarqFrameGUI.h"

#include "DocTool.h"
#include "FrameToolbar.h"
#include "TobbelLook.h"
#include "Translate.h"
#include "UserChoices.h"

#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/core/ParameterSourceGUI.h"
#include "Tarqlib/core/XmlTools.h"
#include "Tarqlib/frame/Product.h"
#include "Tarqlib/frame/TarqFrame.h"

namespace tarq::gui
{

namespace
{
    // Builds the plug-in's editor window around a frame and its product: toolbar on top, the
    // product's main component in the middle, help bar at the bottom. The frame is held weakly, so
    // methods check it before use. Change messages from the frame and its power parameter lead to
    // changeListenerCallback(), which creates what is still absent and then has resized() lay
    // everything out. Mouse events from all nested components drive the help bar and the callout,
    // while commands arrive through the key mappings and end in perform().
    constexpr const char* productSlotName = "product";

    // Looks the key up in the "Editor" group of the translations.
    juce::String editorText (const char* key)
    {
        return Translate::getInstance()->translate ("Editor", key);
    }
}

// The order matters: the help bar and constrainer must be in place before the direct call of
// changeListenerCallback(), which creates the toolbar and main component and usually triggers the
// first layout.
TarqFrameGUI::TarqFrameGUI (frame::TarqFrame& hostingFrame)
    : juce::AudioProcessorEditor (hostingFrame),
      LayoutSlotProvider (hostingFrame, *this),
      frame (&hostingFrame)
{
    setComponentID ("UI");
    commands.addArray ({ saveCommand, saveAsCommand, openCommand, newCommand, undoCommand, redoCommand,
                         quitCommand, preferencesCommand, toggleFullScreenCommand });

    juce::LookAndFeel::setDefaultLookAndFeel (TobbelLook::getInstance());

    hostWindow = nullptr;
    hostingFrame.addChangeListener (this);

    addAndMakeVisible (resizer);
    resizer.setAlwaysOnTop (true);
    resizer.setAlpha (0.2f);

    setOpaque (true);
    setBufferedToImage (true);

    if (auto* product = hostingFrame.getProduct())
        helpBar = product->createStatusBar();

    if (helpBar != nullptr)
        addAndMakeVisible (*helpBar);

    // The power state changes only the painting, but it shares the callback with the frame, whose
    // final repaint() brings the shade up or takes it away.
    hostingFrame.getPower().addChangeListener (this);

    // Hosts and the border resizer size the editor through the framework's constrainer.
    setConstrainer (&constrainer);
    // Called by hand because no change message has been sent yet; without it the editor would stay
    // empty until the frame's next change.
    changeListenerCallback (&hostingFrame);

    setWantsKeyboardFocus (true);
    // The true asks for events of all nested children too. mouseEnter() and mouseMove() therefore
    // look at eventComponent to learn which control is meant.
    addMouseListener (this, true);

    // The editor's commands answer their keys wherever the focus lies inside it, also where no
    // document window of ours holds it (a host's window, or the editor alone on the desktop).
    ownMappings = hostingFrame.getKeyMappings();
    addKeyListener (ownMappings);

    // Read once here: a later change of the setting takes effect with the next editor.
    if (auto* product = hostingFrame.getProduct(); product != nullptr && product->getOpenGL().getValue() > 0.0)
        openGLContext.attachTo (*this);

    if (helpBar != nullptr)
        helpBar->setComponentID (StatusBar::componentId);
}

// Takes things down from the outside in: first the rendering context, while the components it
// draws still exist, then the listeners, then the help content and child components.
TarqFrameGUI::~TarqFrameGUI()
{
    if (openGLContext.isAttached())
        openGLContext.detach();

    // The frame may have gone first; its broadcasters have then gone with it and there is nothing
    // to deregister from.
    if (auto* f = frame.get())
    {
        f->getPower().removeChangeListener (this);
        f->removeChangeListener (this);
    }

    if (auto* window = hostWindow.getComponent(); window != nullptr && attachedMappings != nullptr)
        window->removeKeyListener (attachedMappings);

    removeKeyListener (ownMappings);

    removeMouseListener (this);
    deleteHelpBarContent();
    lastHelpTarget = nullptr;
    helpCalloutText.reset();
    helpCallout.reset();
    mainComponent.reset();
    toolbar.reset();
    hostWindow = nullptr;
    helpBar.reset();
    // The constrainer is a member and dies before the base class does, so the base must let go of
    // its pointer here.
    setConstrainer (nullptr);
}

frame::TarqFrame* TarqFrameGUI::getFrame() const
{
    return frame.get();
}

//==============================================================================
void TarqFrameGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* f = frame.get();
    auto* product = f != nullptr ? f->getProduct() : nullptr;

    resizer.setVisible (true);

    if (toolbar == nullptr && product != nullptr)
        if ((toolbar = product->createToolbar()) != nullptr)
            addAndMakeVisible (*toolbar);

    if (mainComponent == nullptr && product != nullptr)
    {
        if ((mainComponent = product->createMainComponent()) != nullptr)
        {
            // The slot must be known before restoreSlotContent() runs further down.
            registerSlot (*mainComponent, productSlotName);
            addAndMakeVisible (*mainComponent);
        }
    }

    // Inside a parent the size is the host's affair, so only the layout is renewed. The editor
    // chooses a size for itself only without a parent, outside full screen, and while the main
    // component has no area yet.
    if (getParentComponent() != nullptr)
    {
        resized();
    }
    else if (f != nullptr && ! f->isFullScreen()
             && (mainComponent == nullptr || mainComponent->getWidth() <= 0 || mainComponent->getHeight() <= 0))
    {
        const auto minimum = product != nullptr ? product->getDefaultEditorSize() : juce::Rectangle<float>();
        // Each dimension takes the larger value: a frame size of 500 x 900 with a default of 800 x
        // 600 gives 800 x 900.
        setBounds (getX(), getY(), juce::jmax (f->getGuiWidth(), (int) minimum.getWidth()),
                   juce::jmax (f->getGuiHeight(), (int) minimum.getHeight()));
    }

    // The editor is buffered to an image, so a changed power shade shows only after the buffer is
    // invalidated.
    repaint();
    restoreSlotContent();
    resized();
}

// Lays out from the edges inwards: toolbar height first, help bar height next, the main component
// gets the rest. It may call itself, either through setSize() or directly, and the outer call then
// returns at once so that it does not lay out with old numbers.
void TarqFrameGUI::resized()
{
    auto* f = frame.get();
    auto* product = f != nullptr ? f->getProduct() : nullptr;
    const auto w = getWidth(), h = getHeight();

    if (product != nullptr)
    {
        const auto size = product->getDefaultEditorSize();
        const auto minW = (int) size.getWidth(), minH = (int) size.getHeight();
        constrainer.setMinimumSize (minW, minH);
        // The maximum is raised along with the minimum, so the allowed range never becomes empty
        // when the product's default is large.
        constrainer.setMaximumSize (juce::jmax (constrainer.getMaximumWidth(), minW),
                                    juce::jmax (constrainer.getMaximumHeight(), minH));

        // Nothing makes the editor smaller than the product's default size, a plain setSize()
        // included: the nested call lays it out.
        if (w < minW || h < minH)
        {
            // With a default of 800 x 600, a request for 500 x 700 becomes 800 x 700; both sides
            // then meet the minimum, so the nested call passes this test.
            setSize (juce::jmax (w, minW), juce::jmax (h, minH));
            return;
        }
    }

    int top = 0;

    if (toolbar != nullptr)
    {
        int preferred = toolbar->getHeight();

        // A frame toolbar's height depends on the width it gets; another kind of toolbar keeps the
        // height it has.
        if (auto* frameToolbar = dynamic_cast<FrameToolbar*> (toolbar.get()))
            preferred = frameToolbar->getPreferredHeight (w);

        toolbar->setBounds (0, 0, w, preferred);
        // Read back from the toolbar, not taken from the requested value, so the main component
        // starts where the toolbar really ends.
        top = toolbar->getHeight();
    }

    int bottom = h;

    if (helpBar != nullptr)
    {
        const auto barHeight = getHelpBarHeight();
        helpBar->setBounds (0, h - barHeight, w, barHeight);

        if (auto* content = helpBar->getChildComponent (0))
            content->setBounds (0, 0, helpBar->getWidth(), getHelpBarHeight());

        bottom = h - barHeight;
    }

    if (mainComponent != nullptr)
    {
        // The jmax keeps the height at 0 when the bars alone fill the editor.
        mainComponent->setBounds (0, top, w, juce::jmax (0, bottom - top));

        // The help bar follows the main component's width.
        if (helpBar != nullptr && helpBar->getHeight() != getHelpBarHeight())
        {
            resized();
            return;
        }
    }

    resizer.setBounds (getLocalBounds());

    if (f != nullptr)
        f->setGuiSize (w, h);
}

// Narrow editors get a higher bar. With a row height of 20, a width of 250 gives 600 / 250 = 2.4,
// cut to 2, so 40 pixels; a width of 600 gives one row of 20, and the minimum of 24 wins. Above
// 300 the factor is at most 1, so the minimum holds.
int TarqFrameGUI::getHelpBarHeight() const
{
    const auto rowHeight = TobbelLook::getInstance()->rowHeight;
    const auto w = mainComponent != nullptr ? mainComponent->getWidth() : getWidth();
    const auto least = (double) rowHeight * 1.2;

    // Guards the division below before the first layout has given any width.
    if (w <= 0)
        return (int) least;

    return (int) juce::jmax ((double) (rowHeight * (int) (600.0 / w)), least);
}

void TarqFrameGUI::paint (juce::Graphics& g)
{
    g.fillAll (TobbelLook::getInstance()->darkColour);
}

// Painted after the children, so the shade lies over the whole editor while the power value is 0.
void TarqFrameGUI::paintOverChildren (juce::Graphics& g)
{
    if (auto* f = frame.get(); f != nullptr && f->getPower().getValue() == 0.0)
        g.fillAll (TobbelLook::getInstance()->shadeColour);
}

void TarqFrameGUI::parentHierarchyChanged()
{
    // One window is enough: later moves in the hierarchy keep the listener where it is, which
    // prevents adding it twice.
    if (hostWindow != nullptr)
        return;

    // A standalone window puts the editor into a content component of its own: the window is
    // the nearest document window above, not necessarily the parent.
    auto* window = findParentComponentOfClass<juce::DocumentWindow>();
    auto* f = frame.get();

    if (window == nullptr || f == nullptr)
        return;

    hostWindow = window;
    // Remembered because the destructor must remove this same object from the window, even when
    // the frame no longer exists.
    attachedMappings = f->getKeyMappings();
    window->addKeyListener (attachedMappings);
}

//==============================================================================
core::TarqHistory* TarqFrameGUI::getHistory()
{
    auto* f = frame.get();
    return f != nullptr ? &f->getHistory() : nullptr;
}

// A reference cannot be null, so a vanished frame is answered with the shared fallback lock.
juce::CriticalSection& TarqFrameGUI::getLock()
{
    auto* f = frame.get();
    return f != nullptr ? f->getLock() : core::LockSource::getFallbackLock();
}

ContextEditorManager* TarqFrameGUI::getContextEditorManager()
{
    auto* f = frame.get();
    return f != nullptr ? &f->getContextEditorManager() : nullptr;
}

juce::XmlElement* TarqFrameGUI::getUIState()
{
    auto* product = getProduct();
    return product != nullptr ? &product->getUIState().getElement() : nullptr;
}

frame::Product* TarqFrameGUI::getProduct()
{
    auto* f = frame.get();
    return f != nullptr ? f->getProduct() : nullptr;
}

//==============================================================================
void TarqFrameGUI::mouseEnter (const juce::MouseEvent& e)
{
    auto* c = e.eventComponent;

    // Controls inside the help bar must not replace the panel they belong to, and help sources
    // bring their own panel through showHelpComponent().
    if (c == nullptr || c == this || helpBar == nullptr || helpBar->isParentOf (c) || c == helpBar.get()
        || dynamic_cast<HelpCompSource*> (c) != nullptr)
        return;

    if (auto* client = dynamic_cast<juce::TooltipClient*> (c))
        requestHelpFor (client->getTooltip().isNotEmpty() ? c : nullptr);
}

int TarqFrameGUI::getHelpDelayMs()
{
    auto* product = getProduct();
    // The parameter is in seconds: 0.5 gives 500 ms. Without a product there is no delay.
    return product != nullptr ? (int) (product->getHelpDelay().getValue() * 1000.0) : 0;
}

void TarqFrameGUI::deleteHelpBarContent()
{
    if (helpBar == nullptr)
        return;

    // Cleared together with the content, so callers that show a new source must set it after this
    // call.
    helpBarSource = nullptr;

    // The help bar owns what it shows.
    while (helpBar->getNumChildComponents() > 0)
        delete helpBar->getChildComponent (0);
}

// The documentation text goes first, for components with an ID, and the tooltip is the fallback.
// If both are empty the bar keeps what it shows, since the old content is deleted only once there
// is a text.
void TarqFrameGUI::showHelpFor (juce::Component* component)
{
    if (component == nullptr || helpBar == nullptr)
        return;

    juce::String text;

    if (component->getComponentID().isNotEmpty())
        text = DocTool::getInstance()->getHelpText (component);

    if (text.isEmpty())
        if (auto* client = dynamic_cast<juce::TooltipClient*> (component))
            text = client->getTooltip();

    if (text.isEmpty())
        return;

    deleteHelpBarContent();
    const auto& look = *TobbelLook::getInstance();
    const auto font = look.getFontForHeight ((float) look.rowHeight);

    // Rounds up: a text 300.2 pixels wide counts as 301 and does not fit a bar of 300, so dots
    // stand in for it.
    if ((int) std::ceil (font.getStringWidthFloat (text)) > helpBar->getWidth())
        text = "...";

    auto* label = new juce::Label ({}, text);

    if (label->getFont() != font)
        label->setFont (font);

    // Forbids squeezing the letters; the width was checked above at full scale.
    label->setMinimumHorizontalScale (1.0f);
    label->setJustificationType (juce::Justification::centred);
    label->setBounds (0, 0, helpBar->getWidth(), getHelpBarHeight());
    label->setText (text, juce::dontSendNotification);
    helpBar->addAndMakeVisible (label);
}

void TarqFrameGUI::showHelpComponent (HelpCompSource* source)
{
    if (helpBar == nullptr || source == nullptr)
        return;

    deleteHelpBarContent();
    helpBarSource = source;

    if (auto help = source->createHelpComponent())
    {
        help->setBounds (0, 0, helpBar->getWidth(), getHelpBarHeight());
        // release() hands the panel to the bar, where deleteHelpBarContent() later deletes it.
        helpBar->addAndMakeVisible (help.release());
    }
}

// Only the source now shown can clear the bar. If the mouse goes from A to B and A's call comes
// late, B's panel stays.
void TarqFrameGUI::clearHelpFrom (HelpCompSource* source)
{
    if (helpBar == nullptr || source == nullptr || helpBarSource.get() != source)
        return;

    // A value being typed into the panel stays until the user is done.
    if (auto* content = helpBar->getChildComponent (0); content != nullptr && content->hasKeyboardFocus (true))
        return;

    deleteHelpBarContent();
}

void TarqFrameGUI::editHelpValue (juce::Component*)
{
    if (helpBar == nullptr)
        return;

    // The casts also cover an empty bar or a plain text label: both give null and nothing happens.
    if (auto* panel = dynamic_cast<core::ParameterAnalyzer*> (helpBar->getChildComponent (0)))
        if (auto* valueField = dynamic_cast<juce::Label*> (panel->getSlider()))
            valueField->showEditor();
}

void TarqFrameGUI::mouseMove (const juce::MouseEvent& e)
{
    updateCallout (e);
}

// Runs on every mouse move, so it must return early when nothing has changed. The callout appears
// over tooltip clients while Ctrl and Alt are held or the show-help setting is on.
void TarqFrameGUI::updateCallout (const juce::MouseEvent& e)
{
    auto* f = frame.get();
    auto* c = e.eventComponent;

    if (f == nullptr || c == nullptr)
        return;

    const auto wanted = dynamic_cast<juce::TooltipClient*> (c) != nullptr
                        && ((e.mods.isCtrlDown() && e.mods.isAltDown()) || f->getShowHelp().getValue() != 0.0);

    if (! wanted)
    {
        // Holding Alt alone keeps an open callout in place, so the mouse can leave the control
        // without closing it.
        if (e.mods.isAltDown() || helpCallout == nullptr)
            return;

        helpCallout.reset();
        // Forgotten so that the same control can open its callout again.
        lastHelpTarget = nullptr;
        return;
    }

    auto* docs = DocTool::getInstance();
    auto* documented = docs->findDocumentedComponent (c);

    // Still on the same documented component: rebuilding the box at each move would be wasted
    // work.
    if (documented == nullptr || documented == lastHelpTarget.getComponent())
        return;

    lastHelpTarget = documented;
    auto text = docs->createRichText (documented);
    text.setJustification (juce::Justification::centred);

    // A third of the editor but at least 300, and never over 80 percent: 1200 gives 400, 600 gives
    // 300, and 300 gives 240.
    const auto width = juce::jmin (juce::jmax (getWidth() / 3, 300), (int) (getWidth() * 0.8));
    auto content = std::make_unique<RichTextComp> (text, width);

    // The old box goes before its text is replaced, because it refers to that component without
    // owning it.
    helpCallout.reset();
    helpCalloutText = std::move (content);

    // The box lives inside the editor, so screen coordinates are shifted: a control at (500, 400)
    // with the editor at (100, 50) becomes (400, 350).
    const auto area = documented->getScreenBounds() - getScreenPosition();
    helpCallout = std::make_unique<juce::CallOutBox> (*helpCalloutText, area, this);
    helpCallout->setAlwaysOnTop (true);
    grabKeyboardFocus();
    toFront (false);
}

//==============================================================================
void TarqFrameGUI::getCommandInfo (juce::CommandID commandId, juce::ApplicationCommandInfo& result)
{
    if (commandId == undoCommand || commandId == redoCommand)
    {
        fillHistoryCommandInfo (commandId, result, getHistory());
        return;
    }

    fillCommandInfo (commandId, result);

    // In a plug-in the host owns the message loop: quitting is the host's business.
    if (commandId == quitCommand)
        result.setActive (canQuit());
}

// Needs both a standalone wrapper and a running application object; quit() relies on the second
// for its call.
bool TarqFrameGUI::canQuit() const
{
    auto* f = frame.get();
    return f != nullptr && f->wrapperType == juce::AudioProcessor::wrapperType_Standalone
           && juce::JUCEApplicationBase::getInstance() != nullptr;
}

bool TarqFrameGUI::perform (const InvocationInfo& info)
{
    auto* f = frame.get();

    // Returning true marks the command as handled and stops the search; only ids not listed here
    // go on to the next target.
    switch (info.commandID)
    {
        case saveCommand:
            save();
            return true;

        case saveAsCommand:
        case openCommand:
        case preferencesCommand:
            return true;

        case newCommand:
            askAndReset();
            return true;

        case undoCommand:
        case redoCommand:
            if (f != nullptr)
            {
                // The history takes the frame's lock for the replayed actions that need it.
                if (info.commandID == undoCommand)
                    f->getHistory().undo();
                else
                    f->getHistory().redo();
            }
            return true;

        case quitCommand:
            quit();
            return true;

        case toggleFullScreenCommand:
            if (f != nullptr)
            {
                f->setFullScreen (! f->isFullScreen());
                // The message reaches this editor's changeListenerCallback() later, from the
                // message loop, not within this call.
                f->sendChangeMessage();
            }
            return true;

        default:
            break;
    }

    if (auto* next = getNextCommandTarget())
        return next->perform (info);

    return false;
}

void TarqFrameGUI::save()
{
    auto* product = getProduct();

    if (product == nullptr)
        return;

    // Shared with the callback, which may run after this method has returned. The content is fixed
    // now: changes made while the file dialog is open are not in the file.
    auto root = std::make_shared<juce::XmlElement> (product->getProductName());
    product->addToXml (*root, 0);

    FileRequest request;
    request.title = "save";
    request.wildcard = "*.xml";
    request.warnAboutOverwriting = true;

    UserChoices::getCurrent().chooseFileToSave (request, [root] (std::optional<juce::File> file)
    {
        // No file means the user cancelled, which is no error and shows no message.
        if (! file.has_value())
            return;

        // A failed write keeps the old file.
        if (core::writeXmlFile (*root, *file).failed())
            UserChoices::getCurrent().showMessage (MessageKind::error, "save",
                                                   "could not write: " + file->getFullPathName());
    });
}

void TarqFrameGUI::askAndReset()
{
    // The answer can come after the editor or frame has closed, so the callback holds only a weak
    // reference to the frame and nothing of the editor.
    juce::WeakReference<frame::TarqFrame> target (frame);

    // Resetting also empties the undo history: it happens only when the user agrees.
    UserChoices::getCurrent().askOkCancel (MessageKind::warning, editorText ("newTitle"), editorText ("newMessage"),
                                           [target] (bool isOk)
    {
        if (auto* f = target.get(); f != nullptr && isOk)
            f->resetHistory();
    });
}

void TarqFrameGUI::quit()
{
    // The application's own quit request saves the state, as the window's close button does.
    if (canQuit())
        juce::JUCEApplicationBase::getInstance()->systemRequestedQuit();
}

} // namespace tarq::gui
