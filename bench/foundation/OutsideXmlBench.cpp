#include "foundation/files/OutsideXml.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
// A settings-like document whose one attribute is about `bytes` long, nearly
// all of it references: a deep element stored as an escaped string.
std::string denseAttributeDocument(size_t bytes)
{
    std::string text = "<PROPERTIES><VALUE name=\"Layout\" val=\"";

    while (text.size() < bytes)
        text += "&lt;E&gt;&lt;/E&gt;&quot;";

    return text + "\"/></PROPERTIES>";
}

/*
    The outside reader (check and tree in one pass) against JUCE's parser, which
    read the same documents before: a value of N bytes of references. The fitted
    complexity shows the reader linear and JUCE's parser quadratic.
*/
void OutsideXmlDenseAttribute(benchmark::State& state)
{
    const auto text = denseAttributeDocument((size_t)state.range(0));

    for (auto _ : state)
    {
        auto tree = xml::parseOutsideDocument(text.data(), text.size());
        benchmark::DoNotOptimize(tree.get());
    }

    state.SetBytesProcessed((int64_t)(state.iterations() * text.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(OutsideXmlDenseAttribute)
    ->RangeMultiplier(4)
    ->Range(64 << 10, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void JuceParserDenseAttribute(benchmark::State& state)
{
    const auto document = denseAttributeDocument((size_t)state.range(0));
    const auto text = juce::String::fromUTF8(document.data(), (int)document.size());

    for (auto _ : state)
    {
        auto tree = juce::parseXML(text);
        benchmark::DoNotOptimize(tree.get());
    }

    state.SetBytesProcessed((int64_t)(state.iterations() * document.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(JuceParserDenseAttribute)
    ->RangeMultiplier(4)
    ->Range(64 << 10, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

/*
    One element with N children, or with N attributes of one name: juce::XmlElement's
    own calls for adding either walk what is already there, which the reader avoids.
*/
void OutsideXmlWideElement(benchmark::State& state)
{
    const bool attributes = state.range(0) != 0;
    const auto count = (int)state.range(1);
    std::string text = "<a";

    for (int i = 0; i < count; ++i)
        text += attributes ? " x=\"1\"" : "";

    text += ">";

    for (int i = 0; i < count; ++i)
        text += attributes ? "" : "<b/>";

    text += "</a>";

    for (auto _ : state)
    {
        auto tree = xml::parseOutsideDocument(text.data(), text.size());
        benchmark::DoNotOptimize(tree.get());
    }

    state.SetComplexityN(count);
}
BENCHMARK(OutsideXmlWideElement)
    ->ArgNames({"attributes", "n"})
    ->ArgsProduct({{0}, {10000, 40000, 160000}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(OutsideXmlWideElement)
    ->ArgNames({"attributes", "n"})
    ->ArgsProduct({{1}, {10000, 40000, 160000}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace
