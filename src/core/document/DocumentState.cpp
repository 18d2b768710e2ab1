/*
 * Moves the whole document between live objects and XML. Loading checks the root, then applies
 * attributes, parameters and sections in that order, runs the validators, clears the modified flag
 * and broadcasts. A failure on the way becomes a DocumentRefusal, and loadXmlOrReset answers it by
 * restoring the default document. Snapshots reuse the same path: saveSnapshot keeps the result of
 * toXml and restoreSnapshot feeds it back through loadXml.
 */
#include "core/document/DocumentState.h"

#include "core/document/DocumentRefusal.h"
#include "core/document/DocumentSections.h"
#include "core/document/ModifiedFlag.h"
#include "core/presets/PartsetDescriptor.h"
#include "core/presets/PresetValidator.h"
#include "foundation/parameters/ParameterChanger.h"
#include "foundation/settings/Settings.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"

#include <stdexcept>

namespace
{
[[noreturn]] void failInvalidData(const juce::String& reason)
{
    throw DocumentRefusal(DocumentState::invalidDataMessage, reason);
}
} // namespace

DocumentState::DocumentState(juce::PropertySet* settingsToRead, ModifiedFlag& modifiedFlag,
                             Parameters& hostParameters, ParameterChanger& parameterChanger,
                             UndoHistory* history, DocumentSections& documentSections, unsigned version)
    : settings(settingsToRead), modified(modifiedFlag), parameters(hostParameters), changer(parameterChanger),
      undoHistory(history), sections(documentSections), formatVersion(version)
{
}

DocumentState::~DocumentState() = default;

std::shared_ptr<juce::XmlElement> DocumentState::toXml() const
{
    // JUCE formats numbers without the C library's locale, so the decimal
    // point is "." whatever locale the host has set.
    const std::lock_guard<std::mutex> lock(stateLock);

    auto root = std::make_shared<juce::XmlElement>("Program");
    root->setAttribute("Version", (int)formatVersion);
    root->setAttribute("Application", applicationName);
    root->setAttribute("Name", attributes.getName());
    root->setAttribute("Author", attributes.getAuthor());
    root->setAttribute("Notes", attributes.getNotes());
    root->setAttribute("Tags", attributes.getTags());
    root->setAttribute("AppVersion", applicationVersion);

    auto* values = root->createNewChildElement("Parameters");
    for (int i = 0; i < parameters.getNumParameters(); ++i)
        values->setAttribute(parameters.getParameterName(i), (double)parameters.getValue(i));

    sections.save(*root);
    return root;
}

template <typename ValueOf>
void DocumentState::applyParameters(ValueOf&& valueOf)
{
    // Walks the full parameter list twice, so index order holds only within a pass. With restore
    // passes 1, 0, 1 for indices 0, 1, 2, the parameters are applied in the order 1, 0, 2. A
    // parameter answering anything but 0 or 1 would never be applied.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < parameters.getNumParameters(); ++i)
            if (parameters.getRestorePass(i) == pass)
                changer.changeParameter(i, 0, valueOf(i));
}

void DocumentState::loadXml(const juce::XmlElement& root, const juce::String& location)
{
    // This check and the next come before the first write, so a wrong root or missing "Parameters"
    // leaves the document untouched. Failures further down leave it partly changed.
    if (!root.hasTagName("Program"))
        failInvalidData("the root element is \"" + root.getTagName() + "\", not \"Program\"");

    auto* values = root.getChildByName("Parameters");
    if (values == nullptr)
        failInvalidData("it has no \"Parameters\"");

    attributes.setLocation(location);
    attributes.setName(root.getStringAttribute("Name"));
    attributes.setAuthor(root.getStringAttribute("Author"));
    attributes.setNotes(root.getStringAttribute("Notes"));
    attributes.setTags(root.getStringAttribute("Tags"));

    applyParameters(
        [&](int i)
        {
            const auto name = parameters.getParameterName(i);
            // The current name wins over the older one when both are present. A parameter found
            // under neither gets its default, so no value of the previous document survives a
            // load.
            if (values->hasAttribute(name))
                return (float)values->getDoubleAttribute(name);

            const auto second = parameters.getSecondName(i);
            if (second.isNotEmpty() && values->hasAttribute(second))
                return (float)values->getDoubleAttribute(second);

            return parameters.getDefaultValue(i);
        });

    // A section that throws refuses its element like one that answers false.
    bool sectionsLoaded = false;
    juce::String reason;
    try
    {
        // If this throws, sectionsLoaded stays false and the handlers supply the reason in place
        // of the registry's.
        sectionsLoaded = sections.load(root);
        reason = sections.getRefusalReason();
    }
    catch (const std::exception& e)
    {
        reason = "a section failed: " + juce::String(e.what());
    }
    catch (...)
    {
        reason = "a section failed";
    }

    if (!sectionsLoaded)
        failInvalidData(reason);

    // Validators need every section in place because they check references between sections; the
    // first to answer false ends the load.
    for (auto* validator : validators)
        if (!validator->validate())
            failInvalidData("its sections do not refer to each other as a document must");

    // Cleared only after everything is applied, so that changes raised by the parameters or
    // sections cannot leave a freshly loaded document marked as modified.
    modified.set(false);
    broadcast();
}

void DocumentState::loadXmlOrReset(const juce::XmlElement& root, const juce::String& location)
{
    try
    {
        loadXml(root, location);
    }
    catch (...)
    {
        // loadXml does not hold the state lock, so the reset can take it here. The bare throw then
        // passes on the original exception with its type and reason intact.
        resetToDefault();
        throw;
    }
}

void DocumentState::resetToDefault()
{
    {
        // The mutex is not recursive: nothing called inside this scope may reach toXml or
        // makePartsetElement on the same thread, or it would lock twice.
        const std::lock_guard<std::mutex> lock(stateLock);

        modified.set(false);
        attributes.reset(settings::getAuthor(settings));
        sections.setToDefault();
        applyParameters([this](int i) { return parameters.getDefaultValue(i); });
        // Set again because applying the defaults may have raised the flag since the first call.
        modified.set(false);
    }

    // Outside the lock: a listener may well write the document again.
    broadcast();
}

void DocumentState::markSaved()
{
    modified.set(false);
}

bool DocumentState::isModified() const
{
    return modified.isSet();
}

void DocumentState::addValidator(presets::PresetValidator* validator)
{
    jassert(validator != nullptr);
    validators.push_back(validator);
}

std::shared_ptr<juce::XmlElement> DocumentState::makePartsetElement() const
{
    const std::lock_guard<std::mutex> lock(stateLock);

    auto root = std::make_shared<juce::XmlElement>("Partset");
    root->setAttribute("Version", (int)formatVersion);
    root->setAttribute("Application", applicationName);
    return root;
}

void DocumentState::loadPartset(const juce::XmlElement& root, const PartsetDescriptor& descriptor,
                                ActionHandler& actions)
{
    // Both failures end as null here; the root's tag is tested again below only to choose the
    // reason.
    auto* values = root.hasTagName("Partset") ? root.getChildByName("Parameters") : nullptr;
    if (values == nullptr)
        failInvalidData(root.hasTagName("Partset")
                            ? "it has no \"Parameters\""
                            : "the root element is \"" + root.getTagName() + "\", not \"Partset\"");

    auto compound = std::make_shared<CompoundAction>();
    // Elements that return no action are skipped; the others join the compound in the descriptor's
    // order, so a single undo covers them all.
    for (auto& element : descriptor.getElements())
        if (auto action = element->makeAction(*values))
            compound->add(std::move(action));

    actions.performAction(compound, false);
    broadcast();
}

void DocumentState::saveSnapshot()
{
    auto next = std::make_unique<Snapshot>();
    next->location = attributes.getLocation();
    next->modified = modified.isSet();
    // The snapshot is built aside and stored only once the XML exists, so an exception here keeps
    // the earlier snapshot.
    next->xml = toXml();
    snapshot = std::move(next);

    if (undoHistory != nullptr)
        undoHistory->pushSnapshot();
}

void DocumentState::restoreSnapshot()
{
    if (snapshot == nullptr)
        return;

    // Moved out before loading, so the snapshot is used up whether or not the load succeeds, and
    // hasSnapshot() already answers false to listeners that the load calls.
    const auto saved = std::move(snapshot);
    try
    {
        loadXml(*saved->xml, saved->location);
        // Must follow loadXml, which clears the flag: a document saved as modified goes to false
        // there and back to true here.
        modified.set(saved->modified);
        if (undoHistory != nullptr)
            undoHistory->popSnapshot();
    }
    catch (...)
    {
        // The exception ends here, unlike in loadXmlOrReset, so the caller is not told that the
        // default document replaced the snapshot.
        resetToDefault();
    }
}
