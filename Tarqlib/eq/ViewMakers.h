// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tarq::eq
{

/** The maker of the view that a model object of type Model shows itself with (Kind tells apart
    several views of one type): the editors install it, so that this subsystem holds no view
    code. One per type and kind in the process. [message thread] */
template <class Model, class Kind = Model>
struct ViewMaker
{
    using Maker = std::function<std::unique_ptr<juce::Component> (Model&)>;

    static void install (Maker maker)                           { get() = std::move (maker); }

    /** The installed maker's view; null without one. */
    static std::unique_ptr<juce::Component> make (Model& model)
    {
        if (auto& maker = get())
            return maker (model);

        return {};
    }

private:
    static Maker& get()
    {
        static Maker maker;
        return maker;
    }
};

} // namespace tarq::eq
