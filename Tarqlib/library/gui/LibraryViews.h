// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarq::library
{

/** Makes the library's model build its rows with the library's views: result rows for the
    results, tag cells for the tag grid's columns, the database rows of its settings, and the
    missing-file dialog with its rows. installEditorFactories() calls it; safe to
    call more than once. [message thread] */
void installLibraryViews();

} // namespace tarq::library
