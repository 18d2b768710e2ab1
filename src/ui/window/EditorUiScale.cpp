#include "ui/window/EditorBaseImpl.h"

#include <cmath>

namespace
{
const char* const openGLRendererName = "OpenGL Renderer";

// Sizes beyond any screen come from a damaged settings file, not from the user.
constexpr int largestSize = 32768;

/** The standalone program and the plug-in keep their scale and size apart in the one settings file. */
struct UiSizeKeys
{
    const char* scale;
    const char* width;
    const char* height;
};

UiSizeKeys uiSizeKeys()
{
    if (EditorBaseImpl::isStandalone())
        return {"AppUiScale", "AppUiWidth", "AppUiHeight"};
    return {"UiScale", "UiWidth", "UiHeight"};
}

double clampUiScale(double scale)
{
    return juce::jlimit(EditorBaseImpl::minUiScale, EditorBaseImpl::maxUiScale, scale);
}

/** A stored scale; whatever is not a finite number (such as "nan") counts as never stored. */
double readScale(const juce::PropertySet& settings, const char* key)
{
    const auto text = settings.getValue(key).trim();
    if (!text.containsAnyOf("0123456789"))
        return 1.0;

    const double scale = text.getDoubleValue();
    return std::isfinite(scale) ? scale : 1.0;
}

int readSize(const juce::PropertySet& settings, const char* key, int fallback)
{
    const int size = settings.getIntValue(key, fallback);
    return size > 0 && size <= largestSize ? size : fallback;
}
} // namespace

void EditorBaseImpl::setUiScale(double scale)
{
    uiScale = clampUiScale(scale);
    applyUiScale();
}

void EditorBaseImpl::applyUiScale()
{
    if (content == nullptr)
        return;

    content->setUiScale(uiScale);
    // The content's logical size follows the scale even when the window keeps its size.
    resized();
}

void EditorBaseImpl::setUiScaleAndResize(double scale)
{
    setUiScale(scale);
    // From the clamped scale: a window sized from an out-of-range request would not match its content.
    setSize(static_cast<int>(defaultWidth * uiScale), static_cast<int>(defaultHeight * uiScale));
}

void EditorBaseImpl::restoreUiSize()
{
    const auto keys = uiSizeKeys();
    double scale = 1.0;
    int width = defaultWidth, height = defaultHeight;

    // Everything read before anything is applied: applying saves the size the window has meanwhile.
    if (auto* settings = getSettings())
    {
        scale = clampUiScale(readScale(*settings, keys.scale));
        width = readSize(*settings, keys.width, defaultWidth);
        height = readSize(*settings, keys.height, defaultHeight);
    }

    setUiScale(scale);
    setSize(width, height);
}

void EditorBaseImpl::saveUiSize()
{
    // A window not sized yet has nothing to remember.
    auto* settings = getSettings();
    if (settings == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto keys = uiSizeKeys();
    settings->setValue(keys.scale, uiScale);
    settings->setValue(keys.width, getWidth());
    settings->setValue(keys.height, getHeight());
}

void EditorBaseImpl::resetUiSize()
{
    setUiScale(1.0);
    setSize(defaultWidth, defaultHeight);
}

juce::StringArray EditorBaseImpl::getRenderingEngines() const
{
    juce::StringArray engines;
    if (auto* peer = getPeer())
        engines = peer->getAvailableRenderingEngines();
    engines.add(openGLRendererName);
    return engines;
}

int EditorBaseImpl::getActiveRenderingEngine() const
{
    // Chosen, whether or not its native context exists yet (that waits until the window shows).
    if (openGLContext.getTargetComponent() != nullptr)
        return getRenderingEngines().indexOf(openGLRendererName);
    if (auto* peer = getPeer())
        return peer->getCurrentRenderingEngine();
    return -1;
}

void EditorBaseImpl::setRenderingEngine(int index)
{
    const auto engines = getRenderingEngines();
    if (index < 0 || index >= engines.size() || index == getActiveRenderingEngine())
        return;

    if (engines[index] == openGLRendererName)
    {
        openGLContext.attachTo(*getTopLevelComponent());
        return;
    }

    openGLContext.detach();
    if (auto* peer = getPeer())
        peer->setCurrentRenderingEngine(index);
}
