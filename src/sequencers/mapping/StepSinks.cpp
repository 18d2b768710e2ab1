/*
 * Carries controller values to single steps and cells and back. A sink factory reads the step, and
 * for grids the row, from the tag, then joins a new collector and a new handler with the
 * provider's shared link. On each value or state operation the sink looks up its attribute through
 * target() and passes it to the handler's numeric or boolean side. A side the handler lacks, a cut
 * link or a missing pattern all end in a neutral answer or an ignored write.
 */
#include "sequencers/mapping/StepSinks.h"

#include "foundation/text/LexicalConverters.h"
#include "foundation/text/NumericHelpers.h"
#include "patterns/PatternKinds.h"
#include "sequencers/PatternResolver.h"
#include "timing/steps/PitchRange.h"
#include "values/grids/GridAttr.h"
#include "values/grids/RowAttr.h"

namespace module
{

namespace detail
{
// Kept out of the header so that the collector templates there can work with PatternResolver as a
// forward declaration.
Pattern* resolve(const PatternResolver& resolver) noexcept
{
    return resolver.resolve();
}
} // namespace detail

//==============================================================================
template <class T>
Sink<T>::Sink(const controller::Tag& tag, const juce::String& name, std::unique_ptr<Collector> c,
              std::unique_ptr<Handler> h, std::shared_ptr<SinkLink> l)
    : controller::Sink(tag), name(name), collector(std::move(c)), handler(std::move(h)), link(std::move(l))
{
}

// Releases handler and collector while the link is still held. Left to member order, the link
// would go first, as it is declared after them.
template <class T>
Sink<T>::~Sink()
{
    handler.reset();
    collector.reset();
}

// The link is checked before the collector is asked, because the collector holds references to the
// operator's objects. A sink without a link skips the check.
template <class T>
T* Sink<T>::target() const noexcept
{
    if (link != nullptr && !link->isLive())
        return nullptr;
    return collector->get();
}

// The attribute is fetched once and kept in a local, so the null test and the use concern the same
// object. The other operations follow this pattern.
template <class T>
double Sink<T>::getValue() const
{
    auto* numeric = handler->getNumericHandler();
    auto* attribute = target();
    return numeric != nullptr && attribute != nullptr ? numeric->getValue(*attribute) : 0.0;
}

// Falls back to noRange, 0 to 1, when the handler is not numeric, no attribute is there or the
// handler returns null. The reference may point into the attribute, so it should not be kept.
template <class T>
const controller::Range& Sink<T>::getRange() const
{
    auto* numeric = handler->getNumericHandler();
    auto* attribute = target();
    if (numeric != nullptr && attribute != nullptr)
        if (const auto* range = numeric->getRange(*attribute))
            return *range;
    return noRange;
}

// Needs no attribute, so the converter is available even while no pattern is resolved.
template <class T>
const LexicalConverter<double>* Sink<T>::getConverter() const
{
    auto* numeric = handler->getNumericHandler();
    return numeric != nullptr ? numeric->getConverter() : nullptr;
}

template <class T>
void Sink<T>::setValue(double value, dataflow::CallState&)
{
    auto* numeric = handler->getNumericHandler();
    auto* attribute = target();
    if (numeric != nullptr && attribute != nullptr)
        numeric->setValue(*attribute, value);
}

template <class T>
double Sink<T>::fromNormalised(double proportion) const
{
    auto* numeric = handler->getNumericHandler();
    auto* attribute = target();
    return numeric != nullptr && attribute != nullptr ? numeric->fromNormalised(*attribute, proportion) : 0.0;
}

template <class T>
bool Sink<T>::getState() const
{
    auto* boolean = handler->getBooleanHandler();
    auto* attribute = target();
    return boolean != nullptr && attribute != nullptr && boolean->getState(*attribute);
}

template <class T>
void Sink<T>::setState(bool on, dataflow::CallState&)
{
    auto* boolean = handler->getBooleanHandler();
    auto* attribute = target();
    if (boolean != nullptr && attribute != nullptr)
        boolean->setState(*attribute, on);
}

// The member definitions are in this source file, so a Sink over another type needs its own line
// here, after the definitions, to link.
template class Sink<RowAttr>;
template class Sink<GridAttr>;

//==============================================================================
std::unique_ptr<RowSink::Handler> ContinuousRowHandler::Factory::create(int step) const
{
    return std::make_unique<ContinuousRowHandler>(step, converter);
}

// The pointer form of the cast gives null on a mismatch instead of throwing, and Sink::getRange
// then answers noRange.
const controller::Range* ContinuousRowHandler::getRange(RowAttr& row) const
{
    return dynamic_cast<const controller::Range*>(&row.getRange());
}

double ContinuousRowHandler::fromNormalised(RowAttr& row, double proportion) const
{
    const auto r = row.getRange().getRange();
    return proportionToSnappedValue(proportion, r.minimum, r.maximum, r.interval);
}

void ContinuousRowHandler::setValue(RowAttr& row, double value)
{
    // NaN fails every ordered comparison, so limits built on comparisons cannot catch it. The step
    // keeps its old value.
    if (std::isnan(value))
        return;
    const auto r = row.getRange().getRange();
    row.setValue(step, snapToInterval(value, r.minimum, r.maximum, r.interval));
}

// Snapped on reading too, so a stored value off the interval is reported on the same grid setValue
// writes to.
double ContinuousRowHandler::getValue(RowAttr& row) const
{
    const auto r = row.getRange().getRange();
    return snapToInterval(row.getValue(step), r.minimum, r.maximum, r.interval);
}

std::unique_ptr<RowSink::Handler> PitchRowHandler::Factory::create(int step) const
{
    return std::make_unique<PitchRowHandler>(step, resolver);
}

// Not forwarded to the inner continuous handler, which was built with a null converter.
const LexicalConverter<double>* PitchRowHandler::getConverter() const
{
    return lexical::midiNote();
}

// The row is not used: the window comes from the pattern, looked up anew so that changes of range
// or tonic take effect at once. No pattern, or one of another kind, gives 0. The window limits the
// sweep alone; setValue still accepts the row's full range.
double PitchRowHandler::fromNormalised(RowAttr&, double proportion) const
{
    auto* pattern = dynamic_cast<MonoStepSequencerPattern*>(resolver.resolve());
    if (pattern == nullptr)
        return 0.0;

    const int tonic = pattern->tonic()->getValue();
    const int range = pattern->range()->getValue();
    return proportionToSnappedValue(proportion, pitchRangeLowestNote(range, tonic),
                                    pitchRangeHighestNote(range, tonic), 1.0);
}

std::unique_ptr<RowSink::Handler> TriggerRowHandler::Factory::create(int step) const
{
    return std::make_unique<TriggerRowHandler>(step);
}

// Writes exactly 1 or 0 without consulting the row's range.
void TriggerRowHandler::setState(RowAttr& row, bool on)
{
    row.setValue(step, on ? 1.0 : 0.0);
}

bool TriggerRowHandler::getState(RowAttr& row) const
{
    return row.getValue(step) > 0.0;
}

std::unique_ptr<GridSink::Handler> GridHandler::Factory::create(int row, int step) const
{
    return std::make_unique<GridHandler>(row, step);
}

// Row comes before step here and in create. Both are plain ints, so the compiler would not notice
// a swap.
void GridHandler::setState(GridAttr& grid, bool on)
{
    grid.setCell(row, step, on);
}

bool GridHandler::getState(GridAttr& grid) const
{
    return grid.getCell(row, step);
}

//==============================================================================
RowPatternSinkFactory::RowPatternSinkFactory(const PatternResolver& r, std::unique_ptr<RowCollectorFactory> c,
                                             std::unique_ptr<RowHandlerFactory> h)
    : resolver(r), collectors(std::move(c)), handlers(std::move(h))
{
}

// The link must have been adopted before this is called, since a sink made earlier keeps a null
// link and never checks it. The tag's step is used as it is, without an offset.
std::unique_ptr<controller::Sink> RowPatternSinkFactory::createSink(const controller::Tag& tag)
{
    const int step = tag.getInt("Step");
    return std::make_unique<RowSink>(tag, collectors->makeName(tag), collectors->createCollector(resolver),
                                     handlers->create(step), link);
}

GridPatternSinkFactory::GridPatternSinkFactory(const PatternResolver& r,
                                               std::unique_ptr<GridCollectorFactory> c,
                                               std::unique_ptr<GridHandlerFactory> h)
    : resolver(r), collectors(std::move(c)), handlers(std::move(h))
{
}

std::unique_ptr<controller::Sink> GridPatternSinkFactory::createSink(const controller::Tag& tag)
{
    const int row = tag.getInt("Row");
    const int step = tag.getInt("Step");
    return std::make_unique<GridSink>(tag, collectors->makeName(tag), collectors->createCollector(resolver),
                                      handlers->create(row, step), link);
}

AttrRowSinkFactory::AttrRowSinkFactory(RowAttr& r, const juce::String& l,
                                       std::unique_ptr<RowHandlerFactory> h)
    : row(r), label(l), handlers(std::move(h))
{
}

// The collector refers to one fixed row and can never answer null, so the link is the sole guard
// once the operator is gone.
std::unique_ptr<controller::Sink> AttrRowSinkFactory::createSink(const controller::Tag& tag)
{
    const int step = tag.getInt("Step");
    return std::make_unique<RowSink>(tag, label + " " + juce::String(step),
                                     std::make_unique<AttrCollector<RowAttr>>(row), handlers->create(step),
                                     link);
}

} // namespace module
