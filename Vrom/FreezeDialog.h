// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PadRenderer.h"

#include "Tarqlib/routing/AudioItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vrom
{

/** The dialog that freezes a pad into an audio file: where to write ("path"), in which format
    and whether an existing file is replaced or a new name is found. Ok hands the pad to the
    product's preview instance, which renders it in the background; either button closes the
    dialog's layout slot. The settings are kept in "freeze.xml" in the product's folder.

    A freeze never harms the file it replaces: the render goes to a temporary file beside the
    target, which takes the target's place only when the render has finished. What cannot be
    written is reported ("could not write: " and the path). [message thread]
*/
class FreezeDialog : public juce::Component,
                     public juce::Button::Listener,
                     public juce::Value::Listener
{
public:
    /** The settings file's name in the product's folder. */
    static constexpr const char* settingsFileName = "freeze.xml";

    FreezeDialog (PadRenderer& product, tarq::routing::AudioItem& pad);

    /** Writes the settings file. */
    ~FreezeDialog() override;

    /** The file of the settings, for reading or for writing (the user folder's copy when the
        factory folder cannot be written). */
    static juce::File getSettingsFileForReading (const juce::String& productName);
    static juce::File getSettingsFileForWriting (const juce::String& productName);

    /** The format at the index, or WAV when the index lies outside the format list. */
    static juce::AudioFormat* getFormat (int index);
    static int getNumFormats();

    juce::Value& getFormatValue() noexcept              { return format; }
    juce::Value& getWriteModeValue() noexcept           { return writeMode; }
    juce::Value& getPathValue() noexcept                { return path; }
    juce::TextButton& getOkButton() noexcept            { return okButton; }
    juce::TextButton& getCancelButton() noexcept        { return cancelButton; }
    juce::PropertyPanel* getSettingsPanel() const       { return settingsPanel.get(); }

    /** The rows are made anew (the path row enforces the format's extension). */
    void rebuildSettingsPanel();

    /** The file a freeze would write now: the path with the format's extension, before a new
        name is found for it. */
    juce::File getOutputFile() const;

    void buttonClicked (juce::Button* button) override;
    void valueChanged (juce::Value& value) override;
    void mouseUp (const juce::MouseEvent&) override     { rebuildSettingsPanel(); }
    void resized() override;

private:
    void readSettings();
    void writeSettings() const;
    void updateOkButton();
    void freeze();
    juce::String getProductName() const;

    juce::TextButton okButton { "ok" };
    juce::TextButton cancelButton { "cancel" };
    std::unique_ptr<juce::PropertyPanel> settingsPanel;
    juce::WeakReference<PadRenderer> product;
    juce::String productName;
    juce::Value format { juce::var (0) };
    juce::Value writeMode { juce::var (0) };
    juce::Value path { juce::var (juce::String()) };
    juce::WeakReference<tarq::routing::AudioItem> target;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FreezeDialog)
};

} // namespace vrom
