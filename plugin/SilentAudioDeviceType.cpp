// SPDX-License-Identifier: GPL-3.0-or-later
#include "SilentAudioDeviceType.h"

#include <utility>

namespace vrom
{

namespace
{
    /** Two output channels, no inputs; blocks are asked for by its thread and thrown away. */
    class SilentAudioDevice : public juce::AudioIODevice,
                              private juce::Thread
    {
    public:
        SilentAudioDevice()
            : juce::AudioIODevice (SilentAudioDeviceType::deviceName, SilentAudioDeviceType::typeName),
              juce::Thread ("silent audio device")
        {
        }

        // Ends the thread while the buffer and the other members it uses still exist.
        ~SilentAudioDevice() override      { close(); }

        juce::StringArray getOutputChannelNames() override      { return { "Left", "Right" }; }
        juce::StringArray getInputChannelNames() override       { return {}; }
        juce::Array<double> getAvailableSampleRates() override  { return { 44100.0, 48000.0 }; }
        juce::Array<int> getAvailableBufferSizes() override     { return { 256, 512, 1024 }; }
        int getDefaultBufferSize() override                     { return 512; }

        juce::String open (const juce::BigInteger&, const juce::BigInteger& outputChannels,
                           double sampleRate, int bufferSize) override
        {
            // Opening again first ends a running thread, since run() holds pointers into the
            // buffer that is resized below.
            close();
            // A rate or block size of zero or less gets a default, so the division in run() has a
            // usable divisor and the buffer is never empty.
            rate = sampleRate > 0.0 ? sampleRate : 44100.0;
            blockSize = bufferSize > 0 ? bufferSize : getDefaultBufferSize();
            activeOutputs = outputChannels;
            // The buffer has two channels, so bits from 2 upwards are dropped: a mask of 1011
            // binary has highest bit 3, bits 2 to 5 are cleared and 0011 remains. An empty mask
            // stays empty.
            activeOutputs.setRange (2, activeOutputs.getHighestBit() + 1, false);
            buffer.setSize (2, blockSize);
            isDeviceOpen = true;
            return {};
        }

        void close() override
        {
            stop();
            isDeviceOpen = false;
        }

        bool isOpen() override                                  { return isDeviceOpen; }

        void start (juce::AudioIODeviceCallback* newCallback) override
        {
            if (! isDeviceOpen || newCallback == nullptr)
                return;

            // A callback that is still playing is told that it has stopped before the new one is
            // prepared.
            stop();
            // Called on the caller's thread before the device's own thread exists, so the callback
            // is prepared before its first block.
            newCallback->audioDeviceAboutToStart (this);
            // Must be set before startThread(), because run() uses the pointer without checking
            // it.
            callback = newCallback;
            startThread (juce::Thread::Priority::high);
        }

        void stop() override
        {
            signalThreadShouldExit();
            notify();
            // Waits without a time limit: only once the thread has ended may the callback be
            // cleared and told.
            stopThread (-1);

            // Cleared before the call, so a further stop(), from close() or the destructor, tells
            // nobody a second time.
            auto* stopped = std::exchange (callback, nullptr);

            if (stopped != nullptr)
                stopped->audioDeviceStopped();
        }

        bool isPlaying() override                               { return isThreadRunning(); }
        juce::String getLastError() override                    { return {}; }
        int getCurrentBufferSizeSamples() override              { return blockSize; }
        double getCurrentSampleRate() override                  { return rate; }
        int getCurrentBitDepth() override                       { return 32; }
        juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
        juce::BigInteger getActiveInputChannels() const override  { return {}; }
        int getOutputLatencyInSamples() override                { return 0; }
        int getInputLatencyInSamples() override                 { return 0; }

    private:
        void run() override
        {
            // Rounded down to whole milliseconds, 512 frames at 44100 Hz giving 11, and at least 1
            // so that a tiny block still makes the loop sleep.
            const auto blockMs = juce::jmax (1, (int) (1000.0 * blockSize / rate));
            float* outputs[2] = { buffer.getWritePointer (0), buffer.getWritePointer (1) };
            const auto numOutputs = activeOutputs.countNumberOfSetBits();

            while (! threadShouldExit())
            {
                callback->audioDeviceIOCallbackWithContext (nullptr, 0, outputs, numOutputs, blockSize, {});
                // The notify() in stop() cuts this wait short.
                wait (blockMs);
            }
        }

        // Set on the message thread before the thread starts and cleared after it has ended.
        juce::AudioIODeviceCallback* callback = nullptr;
        juce::AudioBuffer<float> buffer;
        juce::BigInteger activeOutputs;
        double rate = 44100.0;
        int blockSize = 512;
        bool isDeviceOpen = false;
    };
}

SilentAudioDeviceType::SilentAudioDeviceType() : juce::AudioIODeviceType (typeName) {}

bool SilentAudioDeviceType::isWanted()
{
    // A variable that is set but empty counts as not set.
    return juce::SystemStats::getEnvironmentVariable ("TARQ_SILENT_AUDIO_DEVICE", {}).isNotEmpty();
}

juce::StringArray SilentAudioDeviceType::getDeviceNames (bool wantInputNames) const
{
    return wantInputNames ? juce::StringArray() : juce::StringArray (deviceName);
}

int SilentAudioDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    // The one output has index 0; no device, a question about inputs or a device of another name
    // gives -1.
    return device != nullptr && ! asInput && device->getName() == deviceName ? 0 : -1;
}

juce::AudioIODevice* SilentAudioDeviceType::createDevice (const juce::String& outputName, const juce::String&)
{
    // An empty output name means the default device, which is this one. Any other name gives null,
    // and the input name plays no part. The caller owns the new device.
    return outputName == deviceName || outputName.isEmpty() ? new SilentAudioDevice() : nullptr;
}

} // namespace vrom
