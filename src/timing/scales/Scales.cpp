/*
 * Keeps the built-in and user scales and moves the user list to and from XML. Additions go through
 * insertUserScale and removals through removeUserScale, which keeps the library registered as a
 * listener exactly while a scale is in the list. A scale's own notification arrives at
 * broadcasterChanged and leaves as the library's. Loading and clearing broadcast once, after the
 * list has its final content.
 */
#include "timing/scales/Scales.h"

namespace scale
{
namespace
{

struct BuiltIn
{
    const char* name;
    unsigned int mask;
};

// Bit 0 is the root: 2741 is binary 101010110101, the degrees 0, 2, 4, 5, 7, 9 and 11.
constexpr BuiltIn builtInScales[] = {
    {"Major", 2741},
    {"Minor", 1453},
    {"Chromatic", 4095},
    {"Dorian", 1709},
    {"Phrygian", 1451},
    {"Lydian", 2773},
    {"Mixolydian", 1717},
    {"Locrian", 1387},
    {"Major Pentatonic", 661},
    {"Minor Pentatonic", 1193},
    {"Harmonic Major", 2485},
    {"Harmonic Minor", 2477},
    {"Melodic Minor", 2733},
    {"Whole Tone", 1365},
    {"Octatonic", 2925},
    {"Blues", 1257},
    {"Composite Blues", 1789},
    {"Enigmatic", 3411},
    {"Acoustic", 1461},
    {"Algerian", 1453},
    {"Altered", 1371},
    {"Bebop Dominant", 3765},
    {"Flamenco", 2483},
    {"Hirajoshi", 2257},
    {"Insen", 1187},
    {"Iwato", 1123},
    {"Persian", 2419},
    {"Prometheus", 1621},
    {"Yo", 1193},
    {"Augmented", 2457},
    {"Japanese", 1187},
    {"Whole-Half Diminished", 2925},
    {"Half-Whole Diminished", 1755},
};

static_assert(sizeof(builtInScales) / sizeof(builtInScales[0]) == 33);

} // namespace

Scales::~Scales()
{
    for (auto& scale : userScales)
        scale->removeListener(this);
}

void Scales::addBuiltInScales()
{
    for (const auto& builtIn : builtInScales)
        builtIns.push_back(std::make_unique<Scale>(builtIn.name, Mask(builtIn.mask)));
}

Scale* Scales::findScale(const juce::String& name) const
{
    // A user scale hides a built-in of the same name. ScalesConduit::buildTable lists the scales
    // in the same order, so both lookups choose alike.
    for (const auto& scale : userScales)
        if (scale->getName() == name)
            return scale.get();

    for (const auto& scale : builtIns)
        if (scale->getName() == name)
            return scale.get();

    return nullptr;
}

void Scales::addUserScale(std::unique_ptr<Scale> scale)
{
    insertUserScale(std::move(scale), getNumUserScales());
}

void Scales::insertUserScale(std::unique_ptr<Scale> scale, int index)
{
    scale->addListener(this);
    userScales.insert(userScales.begin() + index, std::move(scale));
}

void Scales::removeUserScale(int index)
{
    // The listener must go before erase, which destroys the scale.
    const auto position = userScales.begin() + index;
    (*position)->removeListener(this);
    userScales.erase(position);
}

void Scales::broadcasterChanged(Broadcaster&)
{
    broadcast();
}

bool Scales::doSave(juce::XmlElement& element)
{
    // The parent element takes ownership of each child, hence the release.
    for (const auto& scale : userScales)
        element.addChildElement(Scale::toXml(*scale).release());

    return true;
}

bool Scales::doLoad(const juce::XmlElement& element)
{
    removeAllUserScales();

    // fromXml gives null only for a null element, so insertUserScale can dereference what it gets
    // here.
    for (auto* child : element.getChildWithTagNameIterator("Scale"))
        addUserScale(Scale::fromXml(child));

    broadcast();
    return true;
}

void Scales::doSetDefault()
{
    // Leaves the user list as it is and only notifies.
    broadcast();
}

void Scales::doClear()
{
    removeAllUserScales();
    broadcast();
}

void Scales::removeAllUserScales()
{
    while (!userScales.empty())
        removeUserScale(getNumUserScales() - 1);
}

} // namespace scale
