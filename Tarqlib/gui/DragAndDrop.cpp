// SPDX-License-Identifier: GPL-3.0-or-later
#include "DragAndDrop.h"

#include "DropTargets.h"
#include "GuardedInstance.h"
#include "SVGIcon.h"
#include "TobbelLook.h"

#include "Tarqlib/core/DocumentReader.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/modulation/ModulationSource.h"
#include "Tarqlib/routing/AudioItem.h"

namespace tarq::gui
{

// Carries a drag from a source view to its drop targets through one shared payload. A view fills
// the payload with model objects, library items and file paths, then startDraggingFrom draws the
// image and hands the payload to the outermost container above the view. The container tells its
// registered targets when the drag starts and ends. When a payload drag leaves the program, the
// container copies out the file list and then empties the payload. Object queries go through
// getDraggedObjects, which leaves out objects deleted since they were added.
juce::String DragDescriptions::of (const juce::DragAndDropTarget::SourceDetails& details)
{
    return details.description.isString() ? details.description.toString() : juce::String();
}

//==============================================================================
namespace
{
    GuardedInstance<GrandvoTreeItemDragAndDropComponent>& payloadInstance()
    {
        // A function-local static is built on the first call, so its use does not depend on the
        // order in which global objects are initialised.
        static GuardedInstance<GrandvoTreeItemDragAndDropComponent> instance;
        return instance;
    }

    bool namesExistingFile (const juce::String& path)
    {
        // The absolute-path test comes before the juce::File is built, because JUCE asserts on
        // relative paths. A bare "kick.wav" stops there, and a folder fails existsAsFile.
        return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
    }
}

GrandvoTreeItemDragAndDropComponent* GrandvoTreeItemDragAndDropComponent::getInstance()
{
    // The constructor is private, so the lambda that calls it has to sit inside a member function.
    return payloadInstance().get ([] { return new GrandvoTreeItemDragAndDropComponent(); });
}

GrandvoTreeItemDragAndDropComponent::GrandvoTreeItemDragAndDropComponent() = default;

GrandvoTreeItemDragAndDropComponent::~GrandvoTreeItemDragAndDropComponent()
{
    payloadInstance().clear (this);
}

// The history, modifiers, source component and drop target stay as they were; startDragOf sets the
// first two anew after filling. Raw pointers to library copies taken from an earlier query dangle
// once this returns.
void GrandvoTreeItemDragAndDropComponent::clear()
{
    draggedObjects.clear();
    files.clear();
    ownedItems.clear();
}

void GrandvoTreeItemDragAndDropComponent::addAudioItem (routing::AudioItem& item)
{
    // The conversion to the base class needs the full AudioItem type, which the header only
    // forward-declares.
    draggedObjects.add (static_cast<core::DraggableObject*> (&item));
}

void GrandvoTreeItemDragAndDropComponent::addItem (core::DraggableObject& object)
{
    draggedObjects.add (&object);
}

// The private copy belongs to ownedItems, while draggedObjects refers to it weakly like any other
// object. When cloneItem gives null, the original item is listed instead; it is not owned here, so
// it drops out of the queries if it is deleted.
void GrandvoTreeItemDragAndDropComponent::addLibraryItem (const routing::TaggedItemBase& item)
{
    auto copy = item.cloneItem();
    const routing::TaggedItemBase* added = &item;

    if (copy != nullptr)
    {
        // Loaded before its path is read below, so the file list gets the path of the loaded copy.
        copy->loadItem();
        added = ownedItems.add (copy.release());
    }

    if (namesExistingFile (added->getFilePath()))
        files.add (added->getFilePath());

    draggedObjects.add (const_cast<routing::TaggedItemBase*> (added));
}

// Order of adding is kept and the gaps close: with three objects added and the second deleted, the
// result is the first and the third.
juce::Array<core::DraggableObject*> GrandvoTreeItemDragAndDropComponent::getDraggedObjects() const
{
    juce::Array<core::DraggableObject*> alive;

    for (auto& object : draggedObjects)
        if (auto* o = object.get())
            alive.add (o);

    return alive;
}

juce::Array<routing::TaggedItemBase*> GrandvoTreeItemDragAndDropComponent::getLibraryItems() const
{
    // The cast tests the object itself, not how it was added, so a TaggedItemBase passed to
    // addItem counts as a library item too.
    juce::Array<routing::TaggedItemBase*> items;

    for (auto* object : getDraggedObjects())
        if (auto* item = dynamic_cast<routing::TaggedItemBase*> (object))
            items.add (item);

    return items;
}

bool GrandvoTreeItemDragAndDropComponent::isAcceptedBy (const routing::TaggedItemHandler& handler) const
{
    return ! getItemsAcceptedBy (handler).isEmpty();
}

juce::Array<routing::TaggedItemBase*> GrandvoTreeItemDragAndDropComponent::getItemsAcceptedBy (const routing::TaggedItemHandler& handler) const
{
    juce::Array<routing::TaggedItemBase*> accepted;

    for (auto* item : getLibraryItems())
        if (handler.canHandle (*item))
            accepted.add (item);

    return accepted;
}

bool GrandvoTreeItemDragAndDropComponent::containsItem (const juce::String& typeName) const
{
    for (auto* item : getLibraryItems())
        if (item->getLibraryTypeName().equalsIgnoreCase (typeName))
            return true;

    return false;
}

// The first match decides, even if its path is empty; a later item of the same type is not tried.
juce::String GrandvoTreeItemDragAndDropComponent::getPathOfItemOfType (const juce::String& typeName) const
{
    for (auto* item : getLibraryItems())
        if (item->getLibraryTypeName().equalsIgnoreCase (typeName))
            return item->getFilePath();

    return {};
}

std::unique_ptr<juce::XmlElement> GrandvoTreeItemDragAndDropComponent::loadXmlOfItemOfType (const juce::String& typeName) const
{
    const auto path = getPathOfItemOfType (typeName);

    std::unique_ptr<juce::XmlElement> element;

    // An empty, relative or vanished path is not read, and the element stays null.
    if (namesExistingFile (path))
        core::readXmlFile (juce::File (path), element);

    return element;
}

void GrandvoTreeItemDragAndDropComponent::stopLibraryPreview()
{
    const auto items = getLibraryItems();

    // getFirst gives null on an empty juce::Array, so the check must precede the call.
    if (! items.isEmpty())
        items.getFirst()->stopPreview();
}

juce::StringArray GrandvoTreeItemDragAndDropComponent::getFilesForExternalDrop() const
{
    juce::StringArray list;

    for (const auto& path : files)
        list.addIfNotAlreadyThere (path);

    // These paths need not name an existing file, unlike those addLibraryItem puts in the list.
    // With a.wav and b.wav listed and copies naming b.wav, c.wav and d.wav in that order, the
    // result is a, b, d, c.
    for (int i = ownedItems.size(); --i >= 0;)
        if (const auto path = ownedItems.getUnchecked (i)->getFilePath(); path.isNotEmpty())
            list.addIfNotAlreadyThere (path);

    return list;
}

juce::Array<modulation::ModulationSource*> GrandvoTreeItemDragAndDropComponent::getModulationSources() const
{
    return getDraggedObjectsOfType<modulation::ModulationSource>();
}

int GrandvoTreeItemDragAndDropComponent::countModulationSources() const
{
    return getModulationSources().size();
}

juce::Image GrandvoTreeItemDragAndDropComponent::createDragImage()
{
    const auto row = TobbelLook::getInstance()->rowHeight;
    // With a row height of 20, one file and two objects give an image 60 wide and 20 high. A
    // library item with an existing file takes two places, one as file and one as object. The
    // minimum of 1 keeps the width valid for an empty payload.
    setSize (juce::jmax (1, (files.size() + getDraggedObjects().size()) * row), row);

    juce::Image image (juce::Image::ARGB, getWidth(), getHeight(), true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

bool GrandvoTreeItemDragAndDropComponent::startDraggingFrom (juce::Component* sourceView)
{
    auto* container = AudioDragAndDropContainer::findContainer (sourceView);

    // A refusal comes before any state changes, so the source component of the earlier drag stays
    // recorded.
    if (container == nullptr || container->isDragAndDropActive())
        return false;

    const auto image = createDragImage();
    // Set before startDrag, since targets are told of the drag during that call and may ask where
    // it came from.
    sourceComponent = sourceView;
    container->startDrag (this, image);
    return true;
}

void GrandvoTreeItemDragAndDropComponent::paint (juce::Graphics& g)
{
    auto& look = *TobbelLook::getInstance();
    auto* icons = SVGIcon::getInstance();
    const auto h = (float) getHeight();
    g.setColour (look.textColour);

    if (icons == nullptr)
        return;

    const auto objects = getDraggedObjects();

    for (int i = 0; i < objects.size(); ++i)
    {
        auto path = icons->getPath (objects.getUnchecked (i)->getIconName());

        // An object without an icon leaves its square blank, as i still advances. At a height of
        // 20, the object at index 2 is drawn from x = 40 to 60.
        if (path.getBounds().isEmpty())
            continue;

        path.applyTransform (path.getTransformToScaleToFit ((float) i * h, 0.0f, h, h, true, juce::Justification::centred));
        g.fillPath (path);
    }
}

//==============================================================================
AudioDragAndDropContainer::~AudioDragAndDropContainer()
{
    // Cleared first, so weak references to the container already read null while the targets are
    // being told.
    masterReference.clear();

    // Walks a copy, because a target that unregisters itself during the call would shift the
    // member array under the loop.
    for (auto* target : juce::Array<AudioDragAndDropTarget*> (targets))
        target->setContainer (nullptr);
}

// The walk does not stop at the first match, so a container nested inside another is passed over
// in favour of the outer one.
AudioDragAndDropContainer* AudioDragAndDropContainer::findContainer (juce::Component* component)
{
    AudioDragAndDropContainer* outermost = nullptr;

    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (auto* container = dynamic_cast<AudioDragAndDropContainer*> (c))
            outermost = container;

    return outermost;
}

juce::Component* AudioDragAndDropContainer::getContainerComponent()
{
    // The container class is no Component itself; the cast succeeds when the concrete class is
    // also one, and callers check for null.
    return dynamic_cast<juce::Component*> (this);
}

void AudioDragAndDropContainer::startDrag (juce::Component* payload, const juce::Image& image)
{
    // Both fields are stored before startDragging, which calls dragOperationStarted before it
    // returns; that method falls back on them.
    currentDescription = DragDescriptions::payload;
    dragSource = payload;
    startDragging (currentDescription, payload, juce::ScaledImage (image), false, nullptr);
}

void AudioDragAndDropContainer::dragOperationStarted (const juce::DragAndDropTarget::SourceDetails& started)
{
    // The four-way move cursor stands for the dragging hand: on Linux JUCE decodes that one
    // from embedded GIF data with a decoder that reads outside its table.
    if (auto* c = getContainerComponent(); c != nullptr && c->getMouseCursor() != juce::MouseCursor::UpDownLeftRightResizeCursor)
    {
        c->setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);

        if (c->isShowing())
            c->updateMouseCursor();
    }

    // The framework's details name the drag; a drag started here also has them stored.
    const auto description = DragDescriptions::of (started).isNotEmpty() ? started.description : juce::var (currentDescription);
    auto* source = started.sourceComponent != nullptr ? started.sourceComponent.get() : dragSource.getComponent();
    // The position is left at the origin, so a target has to judge its interest by description and
    // source.
    const juce::DragAndDropTarget::SourceDetails details (description, source, {});

    // A target may unregister others while being told. If the call at index 3 of four shrinks the
    // array to one, indices 2 and 1 are skipped and 0 is still told.
    for (int i = targets.size(); --i >= 0;)
    {
        if (i >= targets.size())
            continue;

        auto* target = targets.getUnchecked (i);
        target->setDragState (true, target->isInterestedInDragSource (details));
    }
}

// The stored description and source are not reset here; they last until the next startDrag.
void AudioDragAndDropContainer::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&)
{
    if (auto* c = getContainerComponent())
        c->setMouseCursor (juce::MouseCursor::NormalCursor);

    for (int i = targets.size(); --i >= 0;)
        if (i < targets.size())
            targets.getUnchecked (i)->setDragState (false, false);
}

bool AudioDragAndDropContainer::shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails& details,
                                                                     juce::StringArray& files, bool& canMoveFiles)
{
    if (DragDescriptions::of (details) == DragDescriptions::payload)
    {
        if (auto* payload = GrandvoTreeItemDragAndDropComponent::getInstance())
        {
            // The list is copied before clear() empties what it is built from. A drag begun with
            // the right button lets the receiver move the files instead of copying them.
            files = payload->getFilesForExternalDrop();
            canMoveFiles = payload->getModifiers().isRightButtonDown();
            const juce::ScopedLock sl (payload->lock);
            payload->clear();
        }
    }

    // For other descriptions the list is left as passed in; JUCE starts no external drag with an
    // empty list.
    return true;
}

} // namespace tarq::gui
