// SPDX-License-Identifier: GPL-3.0-or-later
#include "FreezeDialog.h"

#include "Tarqlib/core/ProductInfo.h"
#include "Tarqlib/core/XmlTools.h"
#include "Tarqlib/gui/FilePropertyComponent.h"
#include "Tarqlib/gui/LayoutSlotProvider.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/gui/UserChoices.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"

namespace vrom
{

namespace
{
    // Lets the user choose a target file, format and save mode, then has the renderer write a pad
    // into that file. Settings are read in the constructor and stored by the destructor, so they
    // persist whether the dialog ends with Ok or Cancel. A format change rebuilds the property
    // panel, while a path change only rechecks the Ok button. freeze() prepares a temporary file
    // and a writer and hands both on, so the render can finish after the dialog is gone.
    constexpr int writeBufferBytes = 32768;
    constexpr int bitsPerSample = 24;
    constexpr int qualityOptionIndex = 10;

    void tellCouldNotWrite (const juce::String& what)
    {
        tarq::gui::UserChoices::getCurrent().showMessage (tarq::gui::MessageKind::error, "freeze",
                                                          "could not write: " + what);
    }

    juce::String firstExtensionOf (const juce::AudioFormat* format)
    {
        // A null format gives an empty extension, as does one that lists none, since a StringArray
        // answers an empty string out of range.
        return format != nullptr ? format->getFileExtensions()[0] : juce::String();
    }

    /** The first name beside the file that is free: "Kick (2).wav", "Kick (3).wav" and so on; a
        name that ends in such a number counts on from it. (JUCE 7's own sibling names leave out
        the blank.) */
    juce::File nextFreeSibling (const juce::File& file)
    {
        auto stem = file.getFileNameWithoutExtension();
        const auto extension = file.getFileExtension();
        int number = 1;

        if (stem.endsWithChar (')'))
        {
            const auto open = stem.lastIndexOfChar ('(');
            const auto inside = stem.substring (open + 1, stem.length() - 1);

            // Without a bracket, open is -1 and the test fails. "(3)" has open 0 and keeps its
            // whole stem, which leads to "(3) (2)". At most eight digits keep the number and its
            // increments within an int.
            if (open > 0 && inside.isNotEmpty() && inside.containsOnly ("0123456789") && inside.length() < 9)
            {
                number = inside.getIntValue();
                stem = stem.substring (0, open).trimEnd();
            }
        }

        auto candidate = file;

        // Tries the file itself first. If "Kick (2).wav" exists, the stem is "Kick" and the number
        // 2, so the next candidate is "Kick (3).wav"; a plain "Kick.wav" starts at 1 and goes on
        // to "Kick (2).wav".
        while (candidate.exists())
            candidate = file.getSiblingFile (stem + " (" + juce::String (++number) + ")" + extension);

        return candidate;
    }
}

FreezeDialog::FreezeDialog (PadRenderer& renderer, tarq::routing::AudioItem& pad)
    : product (&renderer), productName (renderer.getProductName()), target (&pad)
{
    // Comes before the listeners are added, so the loaded values do not trigger valueChanged();
    // the panel is therefore built explicitly below.
    readSettings();

    for (auto* b : { &okButton, &cancelButton })
    {
        addAndMakeVisible (b);
        b->addListener (this);
    }

    format.addListener (this);
    path.addListener (this);
    rebuildSettingsPanel();

    // The slot centres a dialog of its own size on the backdrop.
    setSize (480, settingsPanel->getTotalContentHeight() + tarq::gui::TobbelLook::getInstance()->rowHeight);
}

FreezeDialog::~FreezeDialog()
{
    // Uses the stored product name, so saving does not depend on the renderer still existing.
    writeSettings();
    format.removeListener (this);
    path.removeListener (this);
    settingsPanel.reset();
}

juce::String FreezeDialog::getProductName() const
{
    return productName;
}

juce::File FreezeDialog::getSettingsFileForReading (const juce::String& name)
{
    return tarq::core::ProductInfo::getCommonFileForReading (juce::File::createLegalFileName (name) + "/" + settingsFileName);
}

juce::File FreezeDialog::getSettingsFileForWriting (const juce::String& name)
{
    return tarq::core::ProductInfo::getCommonFileForWriting (juce::File::createLegalFileName (name) + "/" + settingsFileName);
}

int FreezeDialog::getNumFormats()
{
    // Registration comes first so that the count includes the basic formats.
    tarq::sampler::AudioFormatManagerEx::registerBasicFormats();
    return tarq::sampler::AudioFormatManagerEx::getInstance()->getNumKnownFormats();
}

juce::AudioFormat* FreezeDialog::getFormat (int index)
{
    auto* manager = tarq::sampler::AudioFormatManagerEx::getInstance();

    // A settings file from another machine may name a format this one lacks.
    if (! juce::isPositiveAndBelow (index, getNumFormats()))
        index = 0;

    return manager->getKnownFormat (index);
}

void FreezeDialog::readSettings()
{
    std::unique_ptr<juce::XmlElement> settings;

    // Without a readable settings document the values stay as they were constructed.
    if (tarq::core::readXmlFile (getSettingsFileForReading (productName), settings).failed()
        || settings == nullptr || ! settings->hasTagName ("settings"))
        return;

    const auto formatIndex = tarq::core::readIntAttribute (*settings, "format", 0, getNumFormats() - 1);
    // The format is kept as an index into the manager's list; an absent result falls back to the
    // first entry.
    format = formatIndex.value_or (0);
    writeMode = tarq::core::readIntAttribute (*settings, "write", 0, 1).value_or (0);
    path = settings->getStringAttribute ("path");
}

void FreezeDialog::writeSettings() const
{
    juce::XmlElement settings ("settings");
    settings.setAttribute ("format", (int) format.getValue());
    settings.setAttribute ("write", (int) writeMode.getValue());
    settings.setAttribute ("path", path.toString());

    // A settings file that cannot be written costs only the next dialog's defaults.
    tarq::core::writeXmlFile (settings, getSettingsFileForWriting (productName));
}

void FreezeDialog::rebuildSettingsPanel()
{
    // The file row takes its suffix at construction, which is why a format change needs a new
    // panel.
    const auto suffix = firstExtensionOf (getFormat ((int) format.getValue()));

    juce::StringArray formatNames;
    juce::Array<juce::var> formatValues;

    for (int i = 0; i < getNumFormats(); ++i)
    {
        formatNames.add (getFormat (i)->getFormatName());
        formatValues.add (i);
    }

    juce::Array<juce::PropertyComponent*> rows;
    rows.add (new tarq::gui::FilePropertyComponent ("path", path, false, {}, suffix, "select target file"));
    rows.add (new juce::ChoicePropertyComponent (format, "format", formatNames, formatValues));
    rows.add (new juce::ChoicePropertyComponent (writeMode, "save mode", { "overwrite silently", "increment name" },
                                                 { juce::var (0), juce::var (1) }));

    auto panel = std::make_unique<juce::PropertyPanel>();
    panel->setOpaque (false);
    const auto textColour = tarq::gui::TobbelLook::getInstance()->textColour;

    for (auto* row : rows)
    {
        row->setOpaque (false);
        row->setColour (juce::PropertyComponent::labelTextColourId, textColour);
    }

    // The panel takes ownership of the rows here, so they are coloured beforehand and not deleted
    // separately.
    panel->addProperties (rows);
    // Deletes the previous panel with its rows. JUCE delivers value changes asynchronously, so a
    // format row is not destroyed inside its own click handler.
    settingsPanel = std::move (panel);
    addAndMakeVisible (*settingsPanel);
    updateOkButton();
    resized();
}

juce::File FreezeDialog::getOutputFile() const
{
    const auto text = path.toString().trim();

    if (text.isEmpty() || ! juce::File::isAbsolutePath (text))
        return {};

    // Replaces an extension that was typed: "Kick.wav" becomes "Kick.flac" when the format's first
    // extension is ".flac".
    return juce::File (text).withFileExtension (firstExtensionOf (getFormat ((int) format.getValue())));
}

void FreezeDialog::updateOkButton()
{
    // Ok needs a path that names a file, not a folder.
    const auto text = path.toString().trim();
    const auto file = juce::File::isAbsolutePath (text) ? juce::File (text) : juce::File();
    // Judges the path as typed, before the format's extension is applied; freeze() checks the
    // final file again.
    okButton.setEnabled (file != juce::File() && file.getFileName().isNotEmpty() && ! file.isDirectory());
}

void FreezeDialog::valueChanged (juce::Value& changed)
{
    // Compares sources, not addresses, because JUCE passes listeners a copy of the Value.
    if (changed.refersToSameSourceAs (format))
        rebuildSettingsPanel();
    else
        updateOkButton();
}

void FreezeDialog::resized()
{
    const auto rowHeight = tarq::gui::TobbelLook::getInstance()->rowHeight;

    if (settingsPanel != nullptr)
        settingsPanel->setBounds (0, 0, getWidth(), juce::jmax (0, getHeight() - rowHeight));

    const auto top = settingsPanel != nullptr ? settingsPanel->getBottom() : 0;
    okButton.setBounds (0, top, getWidth() / 2, rowHeight);
    // Cancel takes the remainder, so an odd width leaves no gap: 481 splits into 240 and 241.
    cancelButton.setBounds (okButton.getRight(), top, getWidth() - okButton.getRight(), rowHeight);
}

void FreezeDialog::buttonClicked (juce::Button* button)
{
    // Both buttons go on to close the dialog, even when freeze() has reported an error.
    if (button == &okButton)
        freeze();

    // Clearing the slot deletes this dialog: nothing may touch it afterwards.
    if (auto* provider = tarq::gui::LayoutSlotProvider::findFor (this))
        if (auto* store = provider->getStore(); store != nullptr && store->getComponent() == this)
            provider->showInSlot (nullptr, this);
}

void FreezeDialog::freeze()
{
    auto* renderer = product.get();
    auto* pad = target.get();
    auto* audioFormat = getFormat ((int) format.getValue());

    // The renderer or the pad may have gone while the dialog was open; then nothing is rendered.
    if (renderer == nullptr || pad == nullptr || audioFormat == nullptr)
        return;

    auto file = getOutputFile();

    if (file == juce::File() || file.isDirectory())
    {
        tellCouldNotWrite (file == juce::File() ? path.toString() : file.getFullPathName());
        return;
    }

    // In mode 0 the existing name is kept and the finished render replaces that file.
    if (file.existsAsFile() && (int) writeMode.getValue() == 1)
        file = nextFreeSibling (file);

    // The old file stays until the render has finished into the temporary one beside it.
    auto temporary = std::make_shared<juce::TemporaryFile> (file, juce::TemporaryFile::useHiddenFile);
    // Declared after the temporary file, so an early return closes the stream before TemporaryFile
    // deletes the file, which Windows refuses while it is open.
    auto stream = std::make_unique<juce::FileOutputStream> (temporary->getFile(), writeBufferBytes);

    if (! stream->openedOk())
    {
        tellCouldNotWrite (file.getFullPathName());
        return;
    }

    // The stream is only lent here: when no writer can be made, it still belongs to this method.
    std::unique_ptr<juce::AudioFormatWriter> writer (audioFormat->createWriterFor (
        stream.get(), renderer->getRenderSampleRate(), 2, bitsPerSample, {}, qualityOptionIndex));

    if (writer == nullptr)
    {
        // Closes the temporary file before the message is shown.
        stream.reset();
        tellCouldNotWrite (file.getFullPathName());
        return;
    }

    stream.release();       // the writer owns it now

    // Captures no pointer to the dialog, which is usually deleted before the render ends. The
    // shared pointer keeps the temporary file alive until the last copy of the callback is gone,
    // and lets the callback be copied as std::function requires.
    renderer->renderToFile (*pad, std::move (writer), [temporary, file] (bool completed)
    {
        // An incomplete render short-circuits the test, so the target is replaced only after
        // completion.
        if (! completed || ! temporary->overwriteTargetFileWithTemporary())
            tellCouldNotWrite (file.getFullPathName());
    });
}

} // namespace vrom
