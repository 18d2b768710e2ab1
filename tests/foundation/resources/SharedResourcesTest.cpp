/*
 * Tests the layer that mounts the embedded packages, logs its progress and hands out decoded
 * resources. Raw bytes come from SharedResources, and holders on top decode a file at the first
 * request and return the same object from then on, also when several threads ask at once. String,
 * SVG and font holders are checked through their process-wide instances, which are used only after
 * testHome has been called. Tests that look at mounting or count decodes build their own
 * SharedResources with a log in a temporary folder.
 */
#include "PackageBuilder.h"
#include "TempFolder.h"

#include "foundation/resources/FontHolder.h"
#include "foundation/logging/LogFile.h"
#include "foundation/resources/SharedResources.h"
#include "foundation/resources/StringResourceHolder.h"
#include "foundation/resources/SvgResourceHolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace
{
logging::LogFile::SystemFacts someFacts()
{
    logging::LogFile::SystemFacts f;
    f.osName = "Linux";
    return f;
}

// Keeps what follows the first separator, so a message that contains another one stays whole.
// Lines without a separator are dropped.
juce::StringArray messagesOf(const juce::File& logFile)
{
    juce::StringArray messages;

    for (auto& line : juce::StringArray::fromLines(logFile.loadFileAsString()))
        if (line.contains(" - "))
            messages.add(line.fromFirstOccurrenceOf(" - ", false, false));

    return messages;
}

// Counts how often the base class asks for a decode, which shows whether a request was answered
// from what it already holds.
class CountingStringHolder : public ResourceHolder<juce::String>
{
public:
    explicit CountingStringHolder(SharedResources& r) : ResourceHolder(&r) {}
    // A plain int: the threaded test reads it only after joining its threads.
    int decodes = 0;

protected:
    std::unique_ptr<juce::String> create(const unsigned char* data, size_t size) override
    {
        ++decodes;
        return std::make_unique<juce::String>(
            juce::String::fromUTF8(reinterpret_cast<const char*>(data), (int)size));
    }
};

// The returned entries point into the three vectors, so the caller must keep those alive and
// unchanged while the packages are in use.
std::vector<EmbeddedPackage> packagesWithSecondDamaged(std::vector<unsigned char>& first,
                                                       std::vector<unsigned char>& second,
                                                       std::vector<unsigned char>& third)
{
    PackageBuilder a, c;
    a.addFile("search.svg", "<svg/>");
    c.addFile("quorlet.zip", "zip");
    first = a.build();
    third = c.build();
    // A copy of a good package, with only the first byte of the magic changed, so nothing but the
    // header check can reject it.
    second = first;
    second[0] = 'X';

    return {{"framework", "framework.vkb", first.data(), first.size()},
            {"plugin", "plugin.vkb", second.data(), second.size()},
            {"linux32", "linux32.vkb", third.data(), third.size()}};
}
} // namespace

TEST(SharedResourcesTest, APackageWithABadMagicIsLoggedAndStopsTheMountingAfterThePackagesBeforeIt)
{
    TempFolder config;
    // The clock always gives the same time, and the log goes to the temporary folder.
    logging::LogFile log(
        config.get(), [] { return juce::Time(); }, someFacts());

    // Declared before resources, so the package bytes outlive it.
    std::vector<unsigned char> a, b, c;
    SharedResources resources(packagesWithSecondDamaged(a, b, c), &log);

    // The list ends with the error: linux32 is not even announced, and the closing OK message is
    // absent.
    EXPECT_EQ(messagesOf(log.getFile()),
              juce::StringArray({"Loading static shared resources", "Loading file framework.vkb",
                                 "Loading file plugin.vkb", "Resource file contains invalid header id."}));

    // The package mounted before the bad one keeps working. Its file is the six characters of an
    // empty svg tag.
    EXPECT_EQ(resources.getFile("framework/search.svg").size, 6u);
    // linux32 is well formed but comes after the damaged package, so it was never mounted.
    EXPECT_THROW(resources.getFile("linux32/quorlet.zip"), std::runtime_error);
    EXPECT_THROW(resources.getFile("plugin/search.svg"), std::runtime_error);
}

TEST(SharedResourcesTest, ThePackagesBuiltIntoTheProgramAllMountAndListTheirFiles)
{
    TempFolder config;
    logging::LogFile log(
        config.get(), [] { return juce::Time(); }, someFacts());
    SharedResources resources(getEmbeddedPackages(), &log);

    const auto messages = messagesOf(log.getFile());
    // The OK message has to be the very last one, as a failed package would end the log with its
    // error.
    EXPECT_EQ(messages[messages.size() - 1], "Static shared resources loaded OK");
    EXPECT_TRUE(messages.contains("Loading file linux32.vkb"));

    const auto pluginFiles = resources.listFiles("plugin");
    for (auto* name : {"Font-Light.ttf", "Font-Regular.ttf", "Font-Semibold.ttf", "Font-Bold.ttf",
                       "deja-vu-sans-mono.ttf", "default.xml", "add.svg"})
        EXPECT_TRUE(pluginFiles.contains(name)) << name;

    EXPECT_TRUE(resources.listFiles("framework").contains("metronome.svg"));
    // The 22 bytes are the text "no factory presets yet", which a later test compares word for
    // word.
    EXPECT_EQ(resources.getFile("plugin/default.xml").size, 22u);
}

TEST(SharedResourcesTest, EachFileIsDecodedOnceAndTheSameObjectIsHandedOut)
{
    TempFolder config;
    logging::LogFile log(
        config.get(), [] { return juce::Time(); }, someFacts());
    SharedResources resources(getEmbeddedPackages(), &log);
    CountingStringHolder holder(resources);

    auto* first = holder.getResource("plugin/default.xml");
    auto* second = holder.getResource("plugin/default.xml");

    // Compares addresses and not contents: both requests must return one object.
    EXPECT_EQ(first, second);
    EXPECT_EQ(holder.decodes, 1);
    EXPECT_EQ(first->length(), 22);

    EXPECT_THROW(holder.getResource("plugin/nothing.txt"), std::runtime_error);
    // The missing file throws before create is reached, so the count has not moved.
    EXPECT_EQ(holder.decodes, 1);
}

TEST(SharedResourcesTest, TheProcessWideHoldersServeTheBuiltInPackages)
{
    // Comes before the first use of a process-wide instance here and in the tests below, so that
    // their log lands in the test home.
    testHome();
    auto* strings = StringResourceHolder::getInstance();
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(*strings->getResource("plugin/default.xml"), "no factory presets yet");
    EXPECT_EQ(StringResourceHolder::getInstance(), strings);

    // The process-wide log went to the test home, not the user's.
    const auto log = testHome().getChildFile(".config/.logs/Sorvix/Tavrelion.log");
    EXPECT_TRUE(log.loadFileAsString().contains("Static shared resources loaded OK"));
}

TEST(SvgResourceHolderTest, AnIconIsDecodedOnceIntoADrawingAndCopiesAreTheCallersOwn)
{
    testHome();
    auto* svgs = SvgResourceHolder::getInstance();
    auto* search = svgs->getResource("framework/search.svg");

    ASSERT_NE(search, nullptr);
    EXPECT_EQ(svgs->getResource("framework/search.svg"), search);
    // Empty bounds would mean that the file was parsed but gave nothing to draw.
    EXPECT_FALSE(search->getDrawableBounds().isEmpty());

    // Each call gives a new drawing that the caller owns and may change, unlike getResource, whose
    // object is shared by everyone who asks.
    auto copy1 = svgs->createCopy("framework/search.svg");
    auto copy2 = svgs->createCopy("framework/search.svg");
    ASSERT_NE(copy1, nullptr);
    EXPECT_NE(copy1.get(), copy2.get());
    EXPECT_NE(copy1.get(), static_cast<const juce::Drawable*>(search));

    const auto before = search->getDrawableBounds();
    // Scaling the copy must leave the bounds of the shared drawing as they were.
    copy1->setTransform(juce::AffineTransform::scale(3.0f));
    EXPECT_EQ(search->getDrawableBounds(), before);
}

TEST(SvgResourceHolderTest, EveryIconInTheBuiltPackagesDecodes)
{
    testHome();
    auto* resources = SharedResources::getInstance();

    for (auto* package : {"framework", "plugin"})
    {
        // Lists only the top level of each package, and files of other kinds, such as fonts, are
        // skipped by their ending.
        for (auto& name : resources->listFiles(package))
        {
            if (name.endsWith(".svg"))
            {
                // Resource paths begin with the package name, which the listing leaves out.
                auto* drawing =
                    SvgResourceHolder::getInstance()->getResource(juce::String(package) + "/" + name);
                ASSERT_NE(drawing, nullptr) << name;
                EXPECT_FALSE(drawing->getDrawableBounds().isEmpty()) << name;
            }
        }
    }
}

TEST(FontHolderTest, TheFourWeightsAndTheMonospacedFaceComeFromThePluginPackage)
{
    testHome();
    auto* fonts = FontHolder::getInstance();

    // Pairs a font with the family and style names that its typeface must report, which tells a
    // wrong or substituted face from the right one.
    struct Case
    {
        juce::Font font;
        const char* family;
        const char* style;
    };

    // The default font is expected to be the regular weight. getTypeface takes the file name
    // without its .ttf ending.
    const Case cases[] = {
        {fonts->getLightFont(), "Lato", "Light"},
        {fonts->getRegularFont(), "Lato", "Regular"},
        {fonts->getSemiboldFont(), "Lato", "Semibold"},
        {fonts->getBoldFont(), "Lato", "Bold"},
        {fonts->getDefaultFont(), "Lato", "Regular"},
        {fonts->getTypeface("deja-vu-sans-mono"), "DejaVu Sans Mono", "Book"},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.family) + " " + c.style);
        // Fonts come at the base height of 15, which is also the size of step 0 on the text scale.
        EXPECT_EQ(c.font.getHeight(), 15.0f);
        EXPECT_EQ(c.font.getTypefacePtr()->getName(), c.family);
        EXPECT_EQ(c.font.getTypefacePtr()->getStyle(), c.style);
    }

    // Two separate requests must share one typeface, not load the file twice.
    EXPECT_EQ(fonts->getBoldFont().getTypefacePtr(), fonts->getBoldFont().getTypefacePtr());
}

TEST(FontHolderTest, AMissingFaceThrowsAndLaterRequestsStillWork)
{
    testHome();
    auto* fonts = FontHolder::getInstance();

    try
    {
        fonts->getTypeface("no-such-face");
        // Reached only if nothing was thrown, since a missing face must not quietly fall back to
        // another font.
        FAIL() << "expected an error";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Could not find file no-such-face.ttf");
    }

    // The failed request must leave the holder usable for faces that do exist.
    EXPECT_EQ(fonts->getTypeface("deja-vu-sans-mono").getTypefacePtr()->getName(), "DejaVu Sans Mono");
}

TEST(FontHolderTest, TextSizesStepAlongAScaleThatDoublesEveryThirteenSteps)
{
    // Each step multiplies by the thirteenth root of 2, about 1.0548: 15 becomes 15.82, then
    // 16.69, and one step down gives 14.22. The values are rounded to two decimals, hence the
    // tolerance of 0.005.
    const std::pair<int, float> cases[] = {{0, 15.0f},   {1, 15.82f}, {2, 16.69f}, {-1, 14.22f},
                                           {-3, 12.78f}, {13, 30.0f}, {-13, 7.5f}};

    for (auto [step, size] : cases)
        EXPECT_NEAR(fontSizeForStep(step), size, 0.005f) << step;

    // Whole doublings and halvings must come out exact, without the tolerance used above.
    EXPECT_EQ(fontSizeForStep(13), 30.0f);
    EXPECT_EQ(fontSizeForStep(-13), 7.5f);
}

TEST(SharedResourcesTest, ThreadsAskingForTheSameFileAtOnceDecodeItOnce)
{
    TempFolder config;
    logging::LogFile log(
        config.get(), [] { return juce::Time(); }, someFacts());
    SharedResources resources(getEmbeddedPackages(), &log);
    CountingStringHolder holder(resources);

    std::vector<std::thread> threads;
    // Sized before the threads start, so each one writes its own slot and the vector never moves.
    std::vector<const juce::String*> seen(8);

    // The index is captured by value because the loop changes it while the threads are running.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = holder.getResource("plugin/default.xml"); });

    // Both the count and the slots may be read only after every thread has finished.
    for (auto& t : threads)
        t.join();

    EXPECT_EQ(holder.decodes, 1);
    // All eight threads must have received the same object, including those that asked while it
    // was still being decoded.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), seen[0]), (long)seen.size());
}
