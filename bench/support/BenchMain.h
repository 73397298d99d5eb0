// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace tarq::bench
{

/** Has `call` run after the last benchmark while the framework is still up: for a fixture made
    on first use that must go before the message manager does. Calls run last-in, first-out. */
void atEndOfRun (std::function<void()> call);

} // namespace tarq::bench
