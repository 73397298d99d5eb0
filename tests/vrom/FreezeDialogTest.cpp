// SPDX-License-Identifier: GPL-3.0-or-later
#include "Vrom/FreezeDialog.h"

#include "Tarqlib/gui/FilePropertyComponent.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"

#include "frame/PresetTestOwner.h"
#include "routing/AudioItemTestTypes.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarq;
using vrom::FreezeDialog;

namespace
{
    /** Stands for the preview instance: it writes a tone a little longer at each render. A
        deferred render waits until the test finishes it. */
    class ToneRenderer : public vrom::PadRenderer
    {
    public:
        juce::String getProductName() const override    { return "Vrom"; }
        double getRenderSampleRate() const override     { return rate; }

        void renderToFile (frame::PresetSource&, std::unique_ptr<juce::AudioFormatWriter> writer,
                           std::function<void (bool)> onFinished) override
        {
            // Counted when the render is asked for, so a deferred or failed one counts too, and
            // zero proves that the dialog gave up before it reached the renderer.
            ++renders;
            // While this is held the file stays open and unfinished, which is the state that a
            // deferred test looks at.
            pendingWriter = std::move (writer);
            pendingDone = std::move (onFinished);

            if (! deferred)
                finish (true);
        }

        /** Writes the tone (when completed), completes the file and reports on the message thread. */
        void finish (bool completed)
        {
            if (completed && pendingWriter != nullptr)
            {
                juce::AudioBuffer<float> tone (2, frames);

                // 0.06 radians per sample is about 421 Hz at 44100 Hz.
                for (int i = 0; i < frames; ++i)
                    tone.setSample (0, i, 0.5f * (float) std::sin (i * 0.06));

                tone.copyFrom (1, 0, tone, 0, 0, frames);
                pendingWriter->writeFromAudioSampleBuffer (tone, 0, frames);
            }

            // Deleting the writer completes the header and closes the file. That must happen
            // before the report, since the receiver may then move the file to its target.
            pendingWriter.reset();
            // Taken out of the member first, so that the queued report keeps its own callback if
            // another render sets the member anew.
            auto done = std::move (pendingDone);
            // The report arrives only when the test next pumps messages, never from inside
            // renderToFile.
            juce::MessageManager::callAsync ([done, completed] { if (done) done (completed); });
            // Grows after failed renders too. The lengths run 4410, 5410, 6410 and so on, so a
            // file's length tells which render wrote it.
            frames += 1000;
        }

        // A test sets this to 0 to make a format refuse to create its writer.
        double rate = 44100.0;
        bool deferred = false;
        int frames = 4410;
        int renders = 0;
        std::unique_ptr<juce::AudioFormatWriter> pendingWriter;
        std::function<void (bool)> pendingDone;
    };

    // Looks the index up by name, so that tests do not depend on the order of the formats; -1
    // means that there is no such format.
    int formatIndexOf (const juce::String& name)
    {
        for (int i = 0; i < FreezeDialog::getNumFormats(); ++i)
            if (FreezeDialog::getFormat (i)->getFormatName() == name)
                return i;

        return -1;
    }

    /** The frames of an audio file, or -1 when it does not read. */
    juce::int64 framesIn (const juce::File& file)
    {
        sampler::AudioFormatManagerEx::registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (sampler::AudioFormatManagerEx::getInstance()->createReaderFor (file));

        if (reader == nullptr)
            return -1;

        // These checks run for each file that a test measures, so every one of them is also shown
        // to be 24-bit stereo.
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->bitsPerSample, 24u);
        return reader->lengthInSamples;
    }

    // Searches depth first and returns the first row found, or null. The dialog replaces its panel
    // when the format changes, so a pointer from before that must be looked up again.
    gui::FilePropertyComponent* findPathRow (juce::Component& c)
    {
        if (auto* row = dynamic_cast<gui::FilePropertyComponent*> (&c))
            return row;

        for (auto* child : c.getChildren())
            if (auto* row = findPathRow (*child))
                return row;

        return nullptr;
    }

    class FreezeDialogTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Clears the settings that earlier dialogs saved, which would otherwise fill in this
            // test's dialog. The target folder lies in the test user folder, so it is made
            // afterwards.
            test::clearDataFolders();
            folder = test::getTestUserFolder().getChildFile ("frozen");
            folder.createDirectory();
        }

        void TearDown() override    { test::clearDataFolders(); }

        /** Opens a dialog in the window's slot "product", as the pad's menu does. */
        FreezeDialog& open()
        {
            // The slot takes ownership of the dialog, so the test gets it back from the layout
            // store and may use the reference only until the dialog closes.
            host.showInNamedSlot (std::make_unique<FreezeDialog> (renderer, pad), &pad, "product");
            auto* dialog = dynamic_cast<FreezeDialog*> (host.layoutStore.getComponent());
            EXPECT_NE (dialog, nullptr);
            return *dialog;
        }

        /** Opens a dialog, sets it up and presses ok. */
        void freezeTo (const juce::File& file, int writeMode, int format = 0)
        {
            auto& dialog = open();
            dialog.getFormatValue() = format;
            // 0 overwrites the chosen file, 1 looks for a new name with a higher number.
            dialog.getWriteModeValue() = writeMode;
            dialog.getPathValue() = file.getFullPathName();
            // Listeners of a juce::Value are told asynchronously, so the ok button reflects the
            // new path only after the messages have run.
            test::pumpMessages();
            ASSERT_TRUE (dialog.getOkButton().isEnabled());
            test::SyntheticInput::click (dialog.getOkButton());
            // Also delivers the renderer's report, so unless the render is deferred, the file is
            // at its target when this helper returns.
            test::pumpMessages();
            EXPECT_EQ (host.layoutStore.getComponent(), nullptr);     // ok closes the dialog
        }

        juce::StringArray messages() const
        {
            juce::StringArray texts;

            // The requests add up over a whole test, so tests compare running totals: a count of 3
            // after a count of 2 means one new message.
            for (auto& r : choices.getRequests())
                if (r.kind == gui::ScriptedUserChoices::RequestKind::message)
                    texts.add (r.text);

            return texts;
        }

        test::TestHost host { 640, 480 };
        test::TestItem pad { "Kick" };
        ToneRenderer renderer;
        gui::ScriptedUserChoices choices;
        // Puts the scripted answers in place of real dialogs for as long as the fixture lives. It
        // is declared after the choices it refers to, so it is destroyed before them.
        gui::ScopedUserChoices scope { choices };
        juce::File folder;
    };
}

TEST_F (FreezeDialogTest, IncrementNameFindsANewNameAndOverwriteReplacesTheFile)
{
    const auto kick = folder.getChildFile ("Kick.wav");
    freezeTo (kick, 1);
    freezeTo (kick, 1);
    EXPECT_EQ (framesIn (kick), 4410);
    // The second render is 1000 frames longer, so 5410 proves that the first file was left alone
    // and the new one went to "(2)".
    EXPECT_EQ (framesIn (folder.getChildFile ("Kick (2).wav")), 5410);
    freezeTo (kick, 1);
    EXPECT_EQ (framesIn (folder.getChildFile ("Kick (3).wav")), 6410);
    // A name that already ends in a number counts on from it: "Kick (3)" leads to "Kick (4)", not
    // to "Kick (3) (2)".
    freezeTo (folder.getChildFile ("Kick (3).wav"), 1);
    EXPECT_EQ (framesIn (folder.getChildFile ("Kick (4).wav")), 7410);

    const auto snare = folder.getChildFile ("Snare.wav");
    freezeTo (snare, 0);
    freezeTo (snare, 0);
    // The renders so far had 4410 to 7410 frames and the first snare 8410, so 9410 is the second
    // snare, written over the first.
    EXPECT_EQ (framesIn (snare), 9410);
    EXPECT_FALSE (folder.getChildFile ("Snare (2).wav").exists());

    // Nothing else is left in the folder: the temporary files took their targets' places.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 5);
    EXPECT_EQ (renderer.renders, 6);
    EXPECT_TRUE (messages().isEmpty()) << messages().joinIntoString ("\n");
}

TEST_F (FreezeDialogTest, TheFormatRebuildsTheRowsAndThePathFollowsItsExtension)
{
    auto& dialog = open();
    auto* panel = dialog.getSettingsPanel();
    auto* row = findPathRow (*panel);
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getName(), "path");
    EXPECT_EQ (row->getEnforcedSuffix(), ".wav");
    // Three rows of 25 pixels: format, write mode and path.
    EXPECT_EQ (panel->getTotalContentHeight(), 3 * 25);

    const auto flac = formatIndexOf ("FLAC file");
    ASSERT_GE (flac, 0);
    dialog.getFormatValue() = flac;
    test::pumpMessages();
    // Only the addresses are compared. The old panel and its row are gone by now, so the row is
    // looked up again in the new panel.
    EXPECT_NE (dialog.getSettingsPanel(), panel);
    row = findPathRow (*dialog.getSettingsPanel());
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getEnforcedSuffix(), ".flac");

    // Queues the answer before the button is pressed. The chosen file ends in .wav on purpose: the
    // row must turn it into the .flac of the current format.
    choices.chooseFile (folder.getChildFile ("Kick.wav"));
    row->getBrowseButton().triggerClick();
    test::pumpMessages();
    // The file chooser's answer comes asynchronously, so nothing reaches the path until it is
    // delivered here.
    choices.deliverPendingAnswers();
    EXPECT_EQ (dialog.getPathValue().toString(), folder.getChildFile ("Kick.flac").getFullPathName());
    EXPECT_EQ (dialog.getOutputFile(), folder.getChildFile ("Kick.flac"));

    // The formats of this platform, in the format manager's order; no Windows Media.
    juce::StringArray names;

    for (int i = 0; i < FreezeDialog::getNumFormats(); ++i)
        names.add (FreezeDialog::getFormat (i)->getFormatName());

    // The order matters beyond the display: the saved setting is an index, where 0 means WAV and 2
    // means FLAC.
    EXPECT_EQ (names, juce::StringArray ({ "WAV file", "AIFF file", "FLAC file", "Ogg-Vorbis file" }));
}

TEST_F (FreezeDialogTest, CancelClosesAndKeepsTheSettingsWhichReopenWithTheChosenFile)
{
    auto& dialog = open();
    auto* row = findPathRow (*dialog.getSettingsPanel());
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getShownText(), "select target file");
    EXPECT_FALSE (dialog.getOkButton().isEnabled());

    const auto take = folder.getChildFile ("Take.wav");
    choices.chooseFile (take);
    test::SyntheticInput::click (row->getBrowseButton());
    choices.deliverPendingAnswers();
    test::pumpMessages();
    EXPECT_EQ (dialog.getPathValue().toString(), take.getFullPathName());
    EXPECT_TRUE (dialog.getOkButton().isEnabled());
    dialog.getWriteModeValue() = 1;
    test::pumpMessages();

    EXPECT_EQ (dialog.getWidth(), 480);
    // Three rows of 25 and 24 pixels for the rest make 99.
    EXPECT_EQ (dialog.getHeight(), 3 * 25 + 24);
    EXPECT_TRUE (test::Snapshots::savePng (host, "freeze-dialog").existsAsFile());
    test::Snapshots::saveDump (host, "freeze-dialog");

    test::SyntheticInput::click (dialog.getCancelButton());
    EXPECT_EQ (host.layoutStore.getComponent(), nullptr);
    // Cancel must not start a render, although a valid target was chosen.
    EXPECT_EQ (renderer.renders, 0);

    // Closing with cancel is enough to save the settings; ok was never pressed in this test.
    const auto settingsFile = FreezeDialog::getSettingsFileForReading ("Vrom");
    ASSERT_TRUE (settingsFile.existsAsFile());
    EXPECT_EQ (settingsFile.getFileName(), "freeze.xml");
    EXPECT_EQ (settingsFile.getParentDirectory().getFileName(), "Vrom");
    const auto settings = juce::parseXML (settingsFile);
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getTagName(), "settings");
    EXPECT_EQ (settings->getStringAttribute ("path"), take.getFullPathName());
    EXPECT_EQ (settings->getIntAttribute ("write"), 1);
    EXPECT_EQ (settings->getIntAttribute ("format"), 0);

    // A new dialog, so its values can only come from the saved file.
    auto& reopened = open();
    EXPECT_EQ (reopened.getPathValue().toString(), take.getFullPathName());
    EXPECT_EQ ((int) reopened.getWriteModeValue().getValue(), 1);
    EXPECT_EQ (findPathRow (*reopened.getSettingsPanel())->getShownText(), take.getFullPathName());
    EXPECT_TRUE (reopened.getOkButton().isEnabled());
}

TEST_F (FreezeDialogTest, SettingsOutOfRangeOpenAsDefaults)
{
    // The values are strings, so that text which is no number can be tried as well. Each setting
    // falls back on its own: "abc" with "1" opens as format 0 but keeps write mode 1.
    struct Case { const char* format; const char* write; int expectedFormat; int expectedWrite; };

    for (auto c : { Case { "9", "5", 0, 0 }, Case { "-1", "-1", 0, 0 }, Case { "abc", "1", 0, 1 },
                    Case { "2", "1", 2, 1 }, Case { "1e12", "0", 0, 0 } })
    {
        SCOPED_TRACE (c.format);
        juce::XmlElement settings ("settings");
        settings.setAttribute ("format", c.format);
        settings.setAttribute ("write", c.write);
        settings.setAttribute ("path", folder.getChildFile ("Kick.wav").getFullPathName());
        // The file is written directly here, without a dialog that would make its folder first.
        FreezeDialog::getSettingsFileForWriting ("Vrom").getParentDirectory().createDirectory();
        ASSERT_TRUE (settings.writeTo (FreezeDialog::getSettingsFileForWriting ("Vrom")));

        {
            auto& dialog = open();
            EXPECT_EQ ((int) dialog.getFormatValue().getValue(), c.expectedFormat);
            EXPECT_EQ ((int) dialog.getWriteModeValue().getValue(), c.expectedWrite);
            // The saved path ends in .wav throughout, so with format 2 the dialog has to open with
            // "Kick.flac".
            EXPECT_EQ (dialog.getOutputFile().getFileExtension(),
                       FreezeDialog::getFormat (c.expectedFormat)->getFileExtensions()[0]);
            // triggerClick works asynchronously, so the messages must run before the next round
            // writes its settings and opens another dialog.
            dialog.getCancelButton().triggerClick();
            test::pumpMessages();
        }
    }
}

TEST_F (FreezeDialogTest, WhatCannotBeWrittenIsReportedAndTheOldFileStays)
{
    // Ok needs a path that names a file.
    {
        auto& dialog = open();
        EXPECT_FALSE (dialog.getOkButton().isEnabled());
        // An absolute path that exists but is a folder does not name a file to write.
        dialog.getPathValue() = folder.getFullPathName();
        test::pumpMessages();
        EXPECT_FALSE (dialog.getOkButton().isEnabled());
        // A relative path has no defined folder to start from, so it is refused as well.
        dialog.getPathValue() = "relative.wav";
        test::pumpMessages();
        EXPECT_FALSE (dialog.getOkButton().isEnabled());
        dialog.getPathValue() = folder.getChildFile ("Kick.wav").getFullPathName();
        test::pumpMessages();
        EXPECT_TRUE (dialog.getOkButton().isEnabled());
        dialog.getCancelButton().triggerClick();
        test::pumpMessages();
    }

    // No stream: the folder is a file.
    const auto notAFolder = folder.getChildFile ("notes.txt");
    // A text file in the place of the parent folder makes it impossible to open a stream for the
    // target.
    notAFolder.replaceWithText ("text");
    freezeTo (notAFolder.getChildFile ("Kick.wav"), 0);
    EXPECT_EQ (messages(), juce::StringArray ("could not write: " + notAFolder.getChildFile ("Kick.wav").getFullPathName()));
    // The failure comes before the renderer is asked, so no render is wasted on a file that cannot
    // be opened.
    EXPECT_EQ (renderer.renders, 0);

    // No writer: the format refuses the rate. The old file stays.
    const auto oldFlac = folder.getChildFile ("Kick.flac");
    // The plain text is only a marker: as long as it reads back, the file was not touched,
    // although overwriting was chosen.
    oldFlac.replaceWithText ("old");
    renderer.rate = 0.0;
    freezeTo (oldFlac, 0, formatIndexOf ("FLAC file"));
    EXPECT_EQ (messages().size(), 2);
    EXPECT_EQ (messages()[1], "could not write: " + oldFlac.getFullPathName());
    EXPECT_EQ (oldFlac.loadFileAsString(), "old");
    EXPECT_EQ (renderer.renders, 0);
    // The renders below need a valid rate again, or no writer would be made for them.
    renderer.rate = 44100.0;

    // The old file stays while the render runs, and when the render does not complete.
    const auto oldWav = folder.getChildFile ("Kick.wav");
    oldWav.replaceWithText ("old");
    // From here on, freezeTo returns with the render still under way, so the old file can be
    // examined in the middle of it.
    renderer.deferred = true;
    freezeTo (oldWav, 0);
    EXPECT_EQ (oldWav.loadFileAsString(), "old");
    // Closes the unfinished file and reports failure: the old file must stay, and the third
    // message appears.
    renderer.finish (false);
    test::pumpMessages();
    EXPECT_EQ (oldWav.loadFileAsString(), "old");
    EXPECT_EQ (messages().size(), 3);

    freezeTo (oldWav, 0);
    EXPECT_EQ (oldWav.loadFileAsString(), "old");
    // Only a completed render replaces the old file, and it does so without a message.
    renderer.finish (true);
    test::pumpMessages();
    EXPECT_GT (framesIn (oldWav), 0);
    EXPECT_EQ (messages().size(), 3);

    // Only the targets are left: no temporary files.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 3);
}
