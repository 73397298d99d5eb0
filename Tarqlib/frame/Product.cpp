// SPDX-License-Identifier: GPL-3.0-or-later
#include "Product.h"

#include "BuildInfo.h"
#include "Preset.h"
#include "PresetListBase.h"
#include "TarqFrame.h"

#include "Tarqlib/core/Parameter.h"
#include "Tarqlib/core/ParameterPropertyComp.h"
#include "Tarqlib/core/ParameterSourceGUI.h"
#include "Tarqlib/core/ProductInfo.h"
#include "Tarqlib/core/XmlTools.h"
#include "Tarqlib/gui/DocTool.h"
#include "Tarqlib/gui/FrameToolbar.h"
#include "Tarqlib/gui/StatusBar.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/gui/Translate.h"
#include "Tarqlib/gui/UserChoices.h"

namespace tarq::frame
{

// Sets up a product's settings and texts, supplies the editor's default parts and moves the
// product's state to and from XML. State leaves through createPreset(), which writeDefaultFile()
// extends and stores, and comes back through loadDefault() and presetChanged(), so an addition to
// one side needs its counterpart on the other. The frame is held weakly: code that needs it after
// construction asks getFrame() and leaves its part out on null. Help texts and translations sit in
// shared singletons that the constructor loads under the product's name.
Product::Product (TarqFrame& frameToUse, const juce::String& name)
    : helpDelay (std::make_unique<core::SimpleParameter> ("helpDelay", 0.0, 2.0, 0.2)),
      openGL (std::make_unique<core::OnOffParameter> ("openGL", false)),
      frame (&frameToUse)
{
    setName (name);
    gui::DocTool::getInstance()->setProduct (name);

    // Parameter titles come from the help texts just loaded.
    core::Parameter::setDocumentationTitles ([] (const juce::String& key)
    {
        // Captures nothing of this product, so the function stays usable after the product is
        // deleted; a title comes from whatever texts DocTool holds when it is asked.
        return gui::DocTool::getInstance()->getTitle (key);
    });

    // The machine-wide maker folder's file, not the product's: one switch for every product.
    std::unique_ptr<juce::XmlElement> parsed;
    const auto settingsFile = core::ProductInfo::getCommonFileForReading ("config.xml");

    // The element moves into settings only after a good read, so null there stands for both a
    // missing and an unreadable file.
    if (settingsFile.existsAsFile() && core::readXmlFile (settingsFile, parsed).wasOk())
        settings = std::move (parsed);

    const auto openGLWasOn = openGL->getValue() != 0.0;
    // An openGL attribute in the file decides; a file without it, or no file, keeps the
    // parameter's current value. With openGL="0" the result is 0.0, with openGL="1" it is 1.0.
    openGL->setValue (settings != nullptr && settings->getBoolAttribute ("openGL", openGLWasOn) ? 1.0
                      : settings != nullptr ? 0.0 : (openGLWasOn ? 1.0 : 0.0));

    // By now the parameters and the settings exist, so getOpenGL(), getHelpDelay() and
    // getSettings() can be used while the frame binds.
    frameToUse.bindProduct (*this);

    gui::Translate::getInstance()->loadForProduct (name);

    auto& translate = *gui::Translate::getInstance();

    // The frame took its text before any product had loaded the texts.
    frameToUse.getPower().setShortText (translate.translateDefault (14));

    helpDelay->setDisplayText ("help delay");
    helpDelay->setShortText (translate.translate ("shared", "helpDelay"));
    openGL->setDisplayText ("openGL");
    openGL->setShortText (translate.translate ("shared", "openGL"));
}

Product::~Product()
{
    // Turns weak references to this product null before its members are destroyed, which the
    // pending menu answer in saveAsDefault() and the save button rely on.
    masterReference.clear();
}

float Product::getVersion() const
{
    return getVersionNumber();
}

std::unique_ptr<juce::Component> Product::createMainComponent()
{
    return std::make_unique<core::ParameterSourceGUI> (*this);
}

std::unique_ptr<juce::Component> Product::createToolbar()
{
    if (auto* f = getFrame())
        return std::make_unique<gui::FrameToolbar> (*f);

    return nullptr;
}

std::unique_ptr<juce::Component> Product::createStatusBar()
{
    auto bar = std::make_unique<gui::StatusBar>();
    bar->setInterceptsMouseClicks (false, true);
    bar->setSize (0, gui::TobbelLook::getInstance()->rowHeight);
    return bar;
}

juce::String Product::getAboutText() const
{
    gui::Translate::Values values;
    values.set ("product", getProductName());
    values.set ("version", juce::String (getVersion(), 1));
    values.set ("build", getBuildText());

    const auto& translate = *gui::Translate::getInstance();
    juce::StringArray lines;

    // The first empty line ends the text: with ids 0 and 1 filled and 2 empty, two lines are shown
    // and ids 3 to 7 are not looked up.
    for (int id = 0; id < 8; ++id)
    {
        const auto line = translate.translateId ("about", id, values);

        if (line.isEmpty())
            break;

        lines.add (line);
    }

    // Without the texts the box still names the product, its version and the build.
    if (lines.isEmpty())
        lines.addArray ({ getProductName() + " " + values["version"], values["build"] });

    return lines.joinIntoString ("\n");
}

TarqFrame* Product::getFrame() const
{
    return frame.get();
}

juce::File Product::getDefaultFile() const
{
    return getUserDataFolder().getChildFile ("default.xml");
}

juce::File Product::getCommonDataFolder() const
{
    // Characters that file names may not hold are removed, so a product called "A/B" gets the
    // single folder "AB" and not two nested ones.
    return core::ProductInfo::getCommonMakerFolder().getChildFile (juce::File::createLegalFileName (getProductName()));
}

juce::File Product::getUserDataFolder() const
{
    return core::ProductInfo::getUserMakerFolder().getChildFile (juce::File::createLegalFileName (getProductName()));
}

void Product::addHostParametersTo (juce::XmlElement& preset)
{
    if (auto* f = getFrame())
        f->getHostParameters().addToXml (preset, 1);
}

// The preset is itself the XML element the parts write into. The restore mode passed in reaches
// only openGL; the host parameters go in with mode 1 regardless.
std::unique_ptr<Preset> Product::createPreset (PresetListBase*, int restoreMode)
{
    auto preset = std::make_unique<Preset> (getProductName(), (double) getVersion());
    addHostParametersTo (*preset);
    openGL->addParameterXml (*preset, restoreMode);
    uiState.addCopyTo (*preset);
    return preset;
}

void Product::presetChanged (PresetListBase*, const juce::XmlElement& element,
                             core::TarqHistory* history, int restoreMode)
{
    if (auto* f = getFrame())
        f->getHostParameters().restoreFromXml (element, restoreMode, history);

    uiState.restoreFrom (element);
    openGL->restoreParameterXml (element, restoreMode, history);
    // Comes last, so a derived product reads its content when the host parameters, layout state
    // and openGL have been restored.
    readXmlAttributes (element, restoreMode, history);
}

void Product::latencyChanged()
{
    if (auto* f = getFrame())
        f->updateLatency();
}

void Product::saveAsDefault()
{
    const auto file = getDefaultFile();

    if (! file.existsAsFile())
    {
        writeDefaultFile (file);
        return;
    }

    juce::PopupMenu menu;
    menu.addItem (1, "overwrite current settings?");

    // The answer can arrive after the product has gone, so the callback holds a weak reference and
    // its own copy of the file path.
    juce::WeakReference<Product> safeThis (this);
    gui::UserChoices::getCurrent().showMenu (menu, [safeThis, file] (int chosen)
    {
        if (chosen == 1 && safeThis != nullptr)
            safeThis->writeDefaultFile (file);
    });
}

void Product::writeDefaultFile (const juce::File& file)
{
    auto preset = createPreset (nullptr, 1);
    // Adds to the same element what the product writes in mode 0, the mode in which loadDefault()
    // reads it back.
    addToXml (*preset, 0);

    const auto result = core::writeXmlFile (*preset, file);

    if (result.failed())
        gui::UserChoices::getCurrent().showMessage (gui::MessageKind::error, getProductName(),
                                                     "could not write: " + file.getFullPathName());
}

void Product::loadDefault()
{
    const auto file = getDefaultFile();

    if (! file.existsAsFile())
        return;

    std::unique_ptr<juce::XmlElement> element;
    const auto result = core::readXmlFile (file, element);

    // Nothing has been applied yet at this point, so returning here leaves the current state
    // whole.
    if (result.failed() || element == nullptr)
    {
        gui::UserChoices::getCurrent().showMessage (gui::MessageKind::warning, getProductName(),
                                                     result.getErrorMessage() + "\nThe current settings are kept.");
        return;
    }

    // Kept in a local so that what prepare() returns lives until presetChanged() is done; it is
    // null for a product without a preset list.
    const auto preparation = getPresetList() != nullptr ? getPresetList()->prepare (*element) : nullptr;
    presetChanged (nullptr, *element, nullptr, 0);
}

juce::Array<juce::PropertyComponent*> Product::getPropertyComponents()
{
    juce::Array<juce::PropertyComponent*> rows;

    if (auto* f = getFrame())
        rows.add (new core::ParameterPropertyComp (f->getPower()));

    rows.add (new SafeDefaultButton (*this));

    if (auto* f = getFrame())
        rows.add (new core::ParameterPropertyComp (f->getShowHelp()));

    rows.add (new core::ParameterPropertyComp (*helpDelay));

    // A missing attribute counts as true here, unlike in the constructor: a file without openGL
    // still shows the row, while openGL="0" hides it.
    if (settings == nullptr || settings->getBoolAttribute ("openGL", true))
        rows.add (new core::ParameterPropertyComp (*openGL));

    return rows;
}

//==============================================================================
Product::SafeDefaultButton::SafeDefaultButton (Product& productToUse)
    : juce::ButtonPropertyComponent ("save current state as default", false), product (&productToUse)
{
    setComponentID ("SaveDefault");
    // Fetches the button text through getButtonText(), which the base class constructor cannot
    // reach in this class.
    refresh();
}

void Product::SafeDefaultButton::buttonClicked()
{
    // A row can outlive its product; a click then does nothing.
    if (auto* p = product.get())
        p->saveAsDefault();
}

} // namespace tarq::frame
