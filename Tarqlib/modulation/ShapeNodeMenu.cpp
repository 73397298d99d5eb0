// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShapeNodeMenu.h"

#include "AutomationLoop.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/UserChoices.h"

namespace tarq::modulation
{

// Offers a one-entry menu for the clicked node and, once the answer arrives, reaches the loop
// through that node: the click picks the curve, the selection picks the nodes that go.
void showDeleteNodesMenu (AutomationNode& node, const juce::MouseEvent& event)
{
    if (! (event.mods.isRightButtonDown() || event.mods.isPopupMenu()))
        return;

    juce::PopupMenu menu;
    menu.addItem (1, "delete", ! node.isFixed(), false);

    gui::UserChoices::getCurrent().showMenu (menu,
        [clicked = juce::WeakReference<AutomationNode> (&node),
         component = juce::Component::SafePointer<juce::Component> (event.eventComponent)] (int result)
        {
            auto* n = clicked.get();

            if (result != 1 || n == nullptr || component == nullptr)
                return;

            auto* history = core::HistorySource::findHistory (component.getComponent());
            auto* loop = n->getLoop();

            if (history == nullptr || loop == nullptr)
                return;

            history->beginNewTransaction ("remove nodes");
            // A copy, because moving nodes to the trash may change the selection while the loop
            // below runs. The menu tested only the clicked node, so each selected node is tested
            // for being fixed again.
            const auto selected = loop->getNodeSelection().getItemArray();

            for (int i = selected.size(); --i >= 0;)
                if (auto* chosen = selected.getUnchecked (i); chosen != nullptr && ! chosen->isFixed())
                    chosen->moveToTrash (history);
        });
}

} // namespace tarq::modulation
