#pragma once

#include "core/presets/PresetAttributes.h"
#include "foundation/notification/Broadcaster.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <mutex>
#include <vector>

class ActionHandler;
class DocumentSections;
class PartsetDescriptor;
class ModifiedFlag;
class ParameterChanger;
class UndoHistory;
namespace presets
{
class PresetValidator;
}

/**
    The document of the current preset: its attributes, the host parameters'
    values and the sections, written as one "Program" element and read back.

    A failed read throws std::runtime_error with the invalid-data text and,
    through loadXmlOrReset, leaves the default document, never a half-loaded
    one. The state lock guards the writer (which a host may call from its own
    thread) and the reset; loads run on the message thread and rely on the
    core holding its document lock and having suspended processing around
    them (PresetService does both). Broadcasts after every successful load and
    reset, on the message thread.
*/
class DocumentState : public Broadcaster
{
public:
    /** What the document reads and writes of the host parameters; the core implements it. */
    class Parameters
    {
    public:
        virtual ~Parameters() = default;
        virtual int getNumParameters() const = 0;
        virtual juce::String getParameterName(int index) const = 0;
        /** An older name read when the first is absent; empty for none. */
        virtual juce::String getSecondName(int index) const = 0;
        virtual float getDefaultValue(int index) const = 0;
        /** The current normalised value; any thread. */
        virtual float getValue(int index) const = 0;
        /** 0 or 1: parameters of pass 0 are all applied before those of pass 1. */
        virtual int getRestorePass(int index) const = 0;
    };

    static constexpr const char* applicationName = "Tavrelion";
    static constexpr const char* applicationVersion = "0.10.5";
    static constexpr const char* invalidDataMessage =
        "Tavrelion preset could not be loaded because the specified file does not appear to contain valid "
        "preset data.";

    /** None of the references is owned; all must outlive the document. The
        settings and the undo history may be null.
    */
    DocumentState(juce::PropertySet* settings, ModifiedFlag& modified, Parameters& parameters,
                  ParameterChanger& changer, UndoHistory* undoHistory, DocumentSections& sections,
                  unsigned formatVersion = 1);
    ~DocumentState() override;

    /** The whole document as a "Program" element; any thread, under the state lock. */
    std::shared_ptr<juce::XmlElement> toXml() const;

    /** Reads a "Program" element; throws std::runtime_error (invalid data) and may
        leave the document partly changed. Message thread.
    */
    void loadXml(const juce::XmlElement& root, const juce::String& location);

    /** loadXml; on any exception the document is reset to default and the
        exception passes on. Message thread.
    */
    void loadXmlOrReset(const juce::XmlElement& root, const juce::String& location);

    /** The default document: "untitled preset" by the settings' author, every
        section and parameter at its default, not modified.
    */
    void resetToDefault();

    void markSaved();
    bool isModified() const;

    PresetAttributes& getPresetAttributes() noexcept { return attributes; }

    /** Validators run in the order added after every load; not owned. */
    void addValidator(presets::PresetValidator* validator);

    /** The root a "Partset" file starts from: "Version" and "Application" only. */
    std::shared_ptr<juce::XmlElement> makePartsetElement() const;

    /** Applies a "Partset" element as one undoable action through the handler
        (not melded), then broadcasts; throws the invalid-data text when the root
        is not a "Partset" with "Parameters". Message thread.
    */
    void loadPartset(const juce::XmlElement& root, const PartsetDescriptor& descriptor,
                     ActionHandler& actions);

    /** Keeps the document, its location and modified flag, and the undo history's list. */
    void saveSnapshot();

    /** Brings a saved snapshot back (the default document when that fails) and drops it. */
    void restoreSnapshot();
    bool hasSnapshot() const noexcept { return snapshot != nullptr; }

    juce::String getBrowserRoot() const { return browserRoot; }
    void setBrowserRoot(const juce::String& root) { browserRoot = root; }

private:
    struct Snapshot
    {
        juce::String location;
        bool modified = false;
        std::shared_ptr<juce::XmlElement> xml;
    };

    template <typename ValueOf>
    void applyParameters(ValueOf&& valueOf);

    mutable std::mutex stateLock;
    juce::PropertySet* settings;
    ModifiedFlag& modified;
    Parameters& parameters;
    ParameterChanger& changer;
    UndoHistory* undoHistory;
    DocumentSections& sections;
    PresetAttributes attributes;
    const unsigned formatVersion;
    juce::String browserRoot;
    std::vector<presets::PresetValidator*> validators;
    std::unique_ptr<Snapshot> snapshot;

    JUCE_DECLARE_NON_COPYABLE(DocumentState)
};
