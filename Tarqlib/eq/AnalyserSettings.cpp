// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnalyserSettings.h"

#include "Tarqlib/gui/Translate.h"

#include <algorithm>
#include <cmath>

namespace tarq::eq
{

namespace
{
    juce::String analyzerText (int id)
    {
        return gui::Translate::getInstance()->translateId ("Analyzer", id);
    }
}

AnalyserSettings::AnalyserSettings()
{
    release.setStyleName ("release");
    release.setShortText (analyzerText (4));

    center.setStyleName ("offset");
    center.setShortText (analyzerText (1));
    center.setValueForId (0, center.getRange());

    range.setStyleName ("gainRange");
    range.setShortText (analyzerText (0));
    range.setValueForId (0, range.getRange());

    slope.setShortText (analyzerText (3));
    slope.setValueForId (0, slope.getRange());

    smoothing.setStyleName ("smooth");
    smoothing.setShortText (analyzerText (2));

    order.setInteger (true);
    order.setDisplayText ("DFT size");
    order.setShortText (gui::Translate::getInstance()->translate ("zarnoView", "order"));

    // An option's value is the exponent and its text the size: 8 shows as 256, 16 as 65536.
    for (int d = 8; d <= 16; ++d)
        order.addOption (juce::String (1 << d), (double) d);

    refreshRate.setDisplayText ("analyser refresh rate");
    refreshRate.setShortText (gui::Translate::getInstance()->translate ("Ommatavel", "refreshRate"));
    refreshRate.setStyleName ("fps");

    // Range and order alone are listened to, so a change of the other five parameters sends no
    // change message from here.
    range.addListener (this);
    order.addListener (this);
}

AnalyserSettings::~AnalyserSettings()
{
    range.removeListener (this);
    order.removeListener (this);
    masterReference.clear();
}

double AnalyserSettings::getSmoothFactor() const
{
    // The tenth root spreads out the upper end: 0 stays 0, 0.5 gives about 0.933 and 1 stays 1.
    return std::pow (smoothing.getValue(), 0.1);
}

double AnalyserSettings::getReleaseFactor() const
{
    return std::pow (release.getValue(), 0.1);
}

int AnalyserSettings::getOrder() const
{
    return (int) order.getValue();
}

int AnalyserSettings::getDFTSize() const
{
    // The limit keeps the shift inside a positive int. Order 14 gives 16384.
    return 1 << juce::jlimit (0, 30, getOrder());
}

void AnalyserSettings::requestPeakReset()
{
    // The count rises before the message goes out, so a listener that compares counts sees the new
    // one.
    ++peakResets;
    sendChangeMessage();
}

void AnalyserSettings::parameterChanged (core::Parameter* p, core::TarqHistory*)
{
    if (p == &range || p == &order)
        sendChangeMessage();
}

void AnalyserSettings::smooth (float* y, int count) const
{
    const float c = (float) getSmoothFactor();
    // The passes work in place, so a peak spreads on from point to point. With c = 0.5, {30, 10,
    // 30} becomes {30, 10, 20} going forward and {20, 10, 20} going back. The peak itself never
    // moves down, and with fewer than two points neither loop runs.
    const float d = 1.0f - c;

    for (int i = 1; i < count; ++i)
        y[i] = std::min (y[i], c * y[i - 1] + d * y[i]);

    for (int i = count - 2; i >= 0; --i)
        y[i] = std::min (y[i], d * y[i] + c * y[i + 1]);
}

juce::Array<core::Parameter*> AnalyserSettings::getParameters()
{
    // Saving and restoring both walk this list, so a parameter missing from it would be neither
    // stored nor read.
    return { &release, &center, &range, &slope, &smoothing, &order, &refreshRate };
}

void AnalyserSettings::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    for (auto* p : getParameters())
        p->addParameterXml (element, restoreMode);
}

void AnalyserSettings::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    for (auto* p : getParameters())
        p->restoreParameterXml (element, restoreMode, history);
}

} // namespace tarq::eq
