#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PerFrame;
namespace filesystem
{
class FileSystem;
}
namespace keyboard
{
class Shortcuts;
}
namespace logging
{
class InstanceLog;
}

namespace ui
{
/**
    What the options dialog uses of the editor window it is opened for: its
    UI scale and renderer, its frame ticks and the core's settings, files, log
    and key bindings. Declared here, below the editor window, so that the
    window can open the dialog; makeOptionsEditor adapts any editor that has
    these members. The adapter watches the editor: once the editor is gone
    isAlive() is false and nothing else may be called. Message thread.
*/
class OptionsEditor
{
public:
    virtual ~OptionsEditor() = default;

    virtual bool isAlive() const = 0;
    virtual juce::Component& getComponent() = 0;
    virtual double getUiScale() const = 0;
    virtual void setUiScaleAndResize(double scale) = 0;
    virtual juce::StringArray getRenderingEngines() const = 0;
    virtual int getActiveRenderingEngine() const = 0;
    virtual void setRenderingEngine(int index) = 0;
    virtual juce::PropertySet* getSettings() = 0;
    virtual PerFrame& getPerFrame() = 0;
    virtual filesystem::FileSystem& getFileSystem() = 0;
    virtual logging::InstanceLog* getInstanceLog() = 0;
    virtual keyboard::Shortcuts& getShortcuts() = 0;
};

/** The adapter over an editor component (the program's editor frame). */
template <typename Editor>
class OptionsEditorOf : public OptionsEditor
{
public:
    explicit OptionsEditorOf(Editor& editorToUse) : editor(editorToUse), watch(&editorToUse) {}

    bool isAlive() const override { return watch != nullptr; }
    juce::Component& getComponent() override { return editor; }
    double getUiScale() const override { return editor.getUiScale(); }
    void setUiScaleAndResize(double scale) override { editor.setUiScaleAndResize(scale); }
    juce::StringArray getRenderingEngines() const override { return editor.getRenderingEngines(); }
    int getActiveRenderingEngine() const override { return editor.getActiveRenderingEngine(); }
    void setRenderingEngine(int index) override { editor.setRenderingEngine(index); }
    juce::PropertySet* getSettings() override { return editor.getSettings(); }
    PerFrame& getPerFrame() override { return editor.getPerFrame(); }
    filesystem::FileSystem& getFileSystem() override { return editor.getFileSystem(); }
    logging::InstanceLog* getInstanceLog() override { return editor.getInstanceLog(); }
    keyboard::Shortcuts& getShortcuts() override { return editor.getShortcuts(); }

private:
    Editor& editor;
    juce::Component::SafePointer<juce::Component> watch;
};

template <typename Editor>
std::unique_ptr<OptionsEditor> makeOptionsEditor(Editor& editor)
{
    return std::make_unique<OptionsEditorOf<Editor>>(editor);
}
} // namespace ui
