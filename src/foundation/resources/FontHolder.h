#pragma once

#include "foundation/resources/SharedResources.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <mutex>

/** The user-interface fonts carried in the plugin package: the four weights
    of the interface face and further faces by name ("deja-vu-sans-mono").

    Each typeface is loaded once, on first use, under the holder's lock; every
    getter returns a font of height 15. A missing font file throws
    std::runtime_error "Could not find file " + its name, and a later call with
    a valid name still works. A process-wide singleton; any thread may use it.
*/
class FontHolder : public juce::DeletedAtShutdown
{
public:
    static FontHolder* getInstance();

    /** Reads from the given resources, or from the singleton when null. */
    explicit FontHolder(SharedResources* source = nullptr);
    ~FontHolder() override;

    juce::Font getLightFont();    // "plugin/Font-Light.ttf"
    juce::Font getRegularFont();  // "plugin/Font-Regular.ttf"
    juce::Font getSemiboldFont(); // "plugin/Font-Semibold.ttf"
    juce::Font getBoldFont();     // "plugin/Font-Bold.ttf"
    juce::Font getDefaultFont() { return getRegularFont(); }

    /** The face of "plugin/" + name + ".ttf", cached by name. */
    juce::Font getTypeface(const juce::String& name);

    /** Creates a typeface from a font file of the resources; null when the
        bytes are no font. Throws when the file is missing.
    */
    juce::Typeface::Ptr loadTypeface(const juce::String& path);

private:
    juce::Font weight(juce::Typeface::Ptr& slot, const char* path);
    static juce::Font withStandardHeight(const juce::Typeface::Ptr&);

    std::mutex lock;
    SharedResources* source;
    juce::Typeface::Ptr light, regular, semibold, bold;
    std::map<juce::String, juce::Typeface::Ptr> named;

    JUCE_DECLARE_NON_COPYABLE(FontHolder)
};

/** Text height for a step of the type scale: 15 × 2^(step / 13), so 13 steps
    double the size.
*/
float fontSizeForStep(int step);
