#pragma once

#include "foundation/text/LexicalConverter.h"
#include "mappings/base/BooleanResponse.h"
#include "mappings/base/NumericResponse.h"
#include "mappings/base/Range.h"
#include "mappings/base/Sink.h"
#include "mappings/modules/SinkFactory.h"

#include <functional>
#include <memory>

class GridAttr;
class Pattern;
class PatternResolver;
class RowAttr;

/**
    Mapping targets of single steps of a sequencer's rows and single cells of
    its grids. A target is a Sink over RowAttr or GridAttr made of two parts: a
    collector that answers which row or grid it acts on at this moment (the row
    of the pattern the operator's resolver answers, or a row of the operator
    itself), and a handler that turns controller values into the step's value
    and back. The attribute is asked for anew at every operation, so a target
    follows the resolved pattern; with none, values read 0 and off and writes
    do nothing.

    Sinks are made and named on the message thread; values are applied on the
    audio thread without allocating or locking beyond the attribute's own spin
    lock. Once the operator's provider cuts its link the sinks leave the
    operator alone.
*/
namespace module
{

template <class T>
class Sink final : public controller::Sink,
                   public controller::NumericResponse,
                   public controller::BooleanResponse
{
public:
    /** The attribute the target acts on now, or null. */
    class Collector
    {
    public:
        virtual ~Collector() = default;
        virtual T* get() const noexcept = 0;
    };

    class NumericResponseHandler
    {
    public:
        virtual ~NumericResponseHandler() = default;
        /** Null when the attribute's range is not a controller range. */
        virtual const controller::Range* getRange(T& attribute) const = 0;
        virtual const LexicalConverter<double>* getConverter() const = 0;
        virtual double fromNormalised(T& attribute, double proportion) const = 0;
        virtual void setValue(T& attribute, double value) = 0;
        virtual double getValue(T& attribute) const = 0;
    };

    class BooleanResponseHandler
    {
    public:
        virtual ~BooleanResponseHandler() = default;
        virtual void setState(T& attribute, bool on) = 0;
        virtual bool getState(T& attribute) const = 0;
    };

    class Handler
    {
    public:
        virtual ~Handler() = default;
        virtual bool supportsResponse(controller::ResponseType type) const = 0;
        virtual NumericResponseHandler* getNumericHandler() { return nullptr; }
        virtual BooleanResponseHandler* getBooleanHandler() { return nullptr; }
    };

    Sink(const controller::Tag& tag, const juce::String& name, std::unique_ptr<Collector> collector,
         std::unique_ptr<Handler> handler, std::shared_ptr<SinkLink> link);
    ~Sink() override;

    juce::String getName() const override { return name; }
    bool supportsResponse(controller::ResponseType type) const override
    {
        return handler->supportsResponse(type);
    }

    bool hasValue() const override { return true; }
    double getValue() const override;
    const controller::Range& getRange() const override;
    const LexicalConverter<double>* getConverter() const override;
    void setValue(double value, dataflow::CallState& state) override;
    double fromNormalised(double proportion) const override;

    bool hasState() const override { return true; }
    bool getState() const override;
    void setState(bool on, dataflow::CallState& state) override;

private:
    T* target() const noexcept;

    const juce::String name;
    std::unique_ptr<Collector> collector;
    std::unique_ptr<Handler> handler;
    std::shared_ptr<SinkLink> link;
    // Answered while no attribute is there to ask.
    controller::Range noRange{0, 1, 1};
};

using RowSink = Sink<RowAttr>;
using GridSink = Sink<GridAttr>;

//==============================================================================
/** A handler per step; factories make one for each target. */
class RowHandlerFactory
{
public:
    virtual ~RowHandlerFactory() = default;
    virtual std::unique_ptr<RowSink::Handler> create(int step) const = 0;
};

class GridHandlerFactory
{
public:
    virtual ~GridHandlerFactory() = default;
    virtual std::unique_ptr<GridSink::Handler> create(int row, int step) const = 0;
};

/** A step as a number within the row's own range, snapped to its interval. */
class ContinuousRowHandler final : public RowSink::Handler, public RowSink::NumericResponseHandler
{
public:
    class Factory final : public RowHandlerFactory
    {
    public:
        explicit Factory(const LexicalConverter<double>* converter) : converter(converter) {}
        std::unique_ptr<RowSink::Handler> create(int step) const override;

    private:
        const LexicalConverter<double>* converter;
    };

    ContinuousRowHandler(int step, const LexicalConverter<double>* converter)
        : step(step), converter(converter)
    {
    }

    bool supportsResponse(controller::ResponseType type) const override
    {
        return type == controller::ResponseType::numeric;
    }
    RowSink::NumericResponseHandler* getNumericHandler() override { return this; }

    const controller::Range* getRange(RowAttr& row) const override;
    const LexicalConverter<double>* getConverter() const override { return converter; }
    double fromNormalised(RowAttr& row, double proportion) const override;
    void setValue(RowAttr& row, double value) override;
    double getValue(RowAttr& row) const override;

private:
    int step;
    const LexicalConverter<double>* converter;
};

/**
    A mono pattern's pitch step: written and read as a continuous step, but a
    controller sweeps the pitch window the mono editor shows (around the
    resolved pattern's tonic, by its "range"), shown as note names.
*/
class PitchRowHandler final : public RowSink::Handler, public RowSink::NumericResponseHandler
{
public:
    class Factory final : public RowHandlerFactory
    {
    public:
        explicit Factory(const PatternResolver& resolver) : resolver(resolver) {}
        std::unique_ptr<RowSink::Handler> create(int step) const override;

    private:
        const PatternResolver& resolver;
    };

    PitchRowHandler(int step, const PatternResolver& resolver) : continuous(step, nullptr), resolver(resolver)
    {
    }

    bool supportsResponse(controller::ResponseType type) const override
    {
        return type == controller::ResponseType::numeric;
    }
    RowSink::NumericResponseHandler* getNumericHandler() override { return this; }

    const controller::Range* getRange(RowAttr& row) const override { return continuous.getRange(row); }
    const LexicalConverter<double>* getConverter() const override;
    double fromNormalised(RowAttr& row, double proportion) const override;
    void setValue(RowAttr& row, double value) override { continuous.setValue(row, value); }
    double getValue(RowAttr& row) const override { return continuous.getValue(row); }

private:
    ContinuousRowHandler continuous;
    const PatternResolver& resolver;
};

/** A step of a bit row as on (1) and off (0); any value above 0 reads as on. */
class TriggerRowHandler final : public RowSink::Handler, public RowSink::BooleanResponseHandler
{
public:
    class Factory final : public RowHandlerFactory
    {
    public:
        std::unique_ptr<RowSink::Handler> create(int step) const override;
    };

    explicit TriggerRowHandler(int step) : step(step) {}

    bool supportsResponse(controller::ResponseType type) const override
    {
        return type == controller::ResponseType::boolean;
    }
    RowSink::BooleanResponseHandler* getBooleanHandler() override { return this; }
    void setState(RowAttr& row, bool on) override;
    bool getState(RowAttr& row) const override;

private:
    int step;
};

/** One cell of a grid, switched on and off. */
class GridHandler final : public GridSink::Handler, public GridSink::BooleanResponseHandler
{
public:
    class Factory final : public GridHandlerFactory
    {
    public:
        std::unique_ptr<GridSink::Handler> create(int row, int step) const override;
    };

    GridHandler(int row, int step) : row(row), step(step) {}

    bool supportsResponse(controller::ResponseType type) const override
    {
        return type == controller::ResponseType::boolean;
    }
    GridSink::BooleanResponseHandler* getBooleanHandler() override { return this; }
    void setState(GridAttr& grid, bool on) override;
    bool getState(GridAttr& grid) const override;

private:
    int row;
    int step;
};

//==============================================================================
/** Which row of the resolved pattern a target acts on, and how the target is named. */
class RowCollectorFactory
{
public:
    virtual ~RowCollectorFactory() = default;
    virtual std::unique_ptr<RowSink::Collector> createCollector(const PatternResolver& resolver) const = 0;
    virtual juce::String makeName(const controller::Tag& tag) const = 0;
};

class GridCollectorFactory
{
public:
    virtual ~GridCollectorFactory() = default;
    virtual std::unique_ptr<GridSink::Collector> createCollector(const PatternResolver& resolver) const = 0;
    virtual juce::String makeName(const controller::Tag& tag) const = 0;
};

namespace detail
{
Pattern* resolve(const PatternResolver& resolver) noexcept;
}

/** The row a member of P returns; named "<label> step <Step>". P is the operator's own pattern class. */
template <class P>
class RowCollectorFactoryImpl final : public RowCollectorFactory
{
public:
    using Getter = RowAttr* (P::*)() noexcept;

    RowCollectorFactoryImpl(const juce::String& label, Getter getter) : label(label), getter(getter) {}

    std::unique_ptr<RowSink::Collector> createCollector(const PatternResolver& resolver) const override
    {
        return std::make_unique<CollectorImpl>(resolver, getter);
    }

    juce::String makeName(const controller::Tag& tag) const override
    {
        return label + " step " + juce::String(tag.getInt("Step"));
    }

private:
    class CollectorImpl final : public RowSink::Collector
    {
    public:
        CollectorImpl(const PatternResolver& resolver, Getter getter) : resolver(resolver), getter(getter) {}
        RowAttr* get() const noexcept override
        {
            auto* pattern = static_cast<P*>(detail::resolve(resolver));
            return pattern != nullptr ? (pattern->*getter)() : nullptr;
        }

    private:
        const PatternResolver& resolver;
        Getter getter;
    };

    juce::String label;
    Getter getter;
};

/** The row with an index of P (aux rows, grid parts); named "<label> <index + 1> step <Step>". */
template <class P>
class IndexedRowCollectorFactoryImpl final : public RowCollectorFactory
{
public:
    using Getter = RowAttr* (P::*)(int) noexcept;

    IndexedRowCollectorFactoryImpl(const juce::String& label, int index, Getter getter)
        : label(label), index(index), getter(getter)
    {
    }

    std::unique_ptr<RowSink::Collector> createCollector(const PatternResolver& resolver) const override
    {
        return std::make_unique<CollectorImpl>(resolver, getter, index);
    }

    juce::String makeName(const controller::Tag& tag) const override
    {
        return label + " " + juce::String(index + 1) + " step " + juce::String(tag.getInt("Step"));
    }

private:
    class CollectorImpl final : public RowSink::Collector
    {
    public:
        CollectorImpl(const PatternResolver& resolver, Getter getter, int index)
            : resolver(resolver), getter(getter), index(index)
        {
        }
        RowAttr* get() const noexcept override
        {
            auto* pattern = static_cast<P*>(detail::resolve(resolver));
            return pattern != nullptr ? (pattern->*getter)(index) : nullptr;
        }

    private:
        const PatternResolver& resolver;
        Getter getter;
        int index;
    };

    juce::String label;
    int index;
    Getter getter;
};

/** The grid of P; named "<row name> <label> step <Step>" (an empty label leaves two spaces). */
template <class P>
class GridCollectorFactoryImpl final : public GridCollectorFactory
{
public:
    using Getter = GridAttr* (P::*)() noexcept;
    using RowNamer = std::function<juce::String(int)>;

    GridCollectorFactoryImpl(const juce::String& label, RowNamer namer, Getter getter)
        : label(label), namer(std::move(namer)), getter(getter)
    {
    }

    std::unique_ptr<GridSink::Collector> createCollector(const PatternResolver& resolver) const override
    {
        return std::make_unique<CollectorImpl>(resolver, getter);
    }

    juce::String makeName(const controller::Tag& tag) const override
    {
        return namer(tag.getInt("Row")) + " " + label + " step " + juce::String(tag.getInt("Step"));
    }

private:
    class CollectorImpl final : public GridSink::Collector
    {
    public:
        CollectorImpl(const PatternResolver& resolver, Getter getter) : resolver(resolver), getter(getter) {}
        GridAttr* get() const noexcept override
        {
            auto* pattern = static_cast<P*>(detail::resolve(resolver));
            return pattern != nullptr ? (pattern->*getter)() : nullptr;
        }

    private:
        const PatternResolver& resolver;
        Getter getter;
    };

    juce::String label;
    RowNamer namer;
    Getter getter;
};

/** An attribute of the operator itself (the arpeggiator's rows). */
template <class T>
class AttrCollector final : public Sink<T>::Collector
{
public:
    explicit AttrCollector(T& attribute) : attribute(attribute) {}
    T* get() const noexcept override { return &attribute; }

private:
    T& attribute;
};

//==============================================================================
/** Targets of steps of the resolved pattern's rows: the tag's "Step" picks the step. */
class RowPatternSinkFactory final : public SinkFactory
{
public:
    RowPatternSinkFactory(const PatternResolver& resolver, std::unique_ptr<RowCollectorFactory> collectors,
                          std::unique_ptr<RowHandlerFactory> handlers);
    std::unique_ptr<controller::Sink> createSink(const controller::Tag& tag) override;
    void adoptLink(std::shared_ptr<SinkLink> providerLink) override { link = std::move(providerLink); }

private:
    const PatternResolver& resolver;
    std::unique_ptr<RowCollectorFactory> collectors;
    std::unique_ptr<RowHandlerFactory> handlers;
    std::shared_ptr<SinkLink> link;
};

/** Targets of cells of the resolved pattern's grid: the tag's "Row" and "Step" pick the cell. */
class GridPatternSinkFactory final : public SinkFactory
{
public:
    GridPatternSinkFactory(const PatternResolver& resolver, std::unique_ptr<GridCollectorFactory> collectors,
                           std::unique_ptr<GridHandlerFactory> handlers);
    std::unique_ptr<controller::Sink> createSink(const controller::Tag& tag) override;
    void adoptLink(std::shared_ptr<SinkLink> providerLink) override { link = std::move(providerLink); }

private:
    const PatternResolver& resolver;
    std::unique_ptr<GridCollectorFactory> collectors;
    std::unique_ptr<GridHandlerFactory> handlers;
    std::shared_ptr<SinkLink> link;
};

/** Targets of steps of one row of the operator itself; named "<label> <Step>". */
class AttrRowSinkFactory final : public SinkFactory
{
public:
    AttrRowSinkFactory(RowAttr& row, const juce::String& label, std::unique_ptr<RowHandlerFactory> handlers);
    std::unique_ptr<controller::Sink> createSink(const controller::Tag& tag) override;
    void adoptLink(std::shared_ptr<SinkLink> providerLink) override { link = std::move(providerLink); }

private:
    RowAttr& row;
    juce::String label;
    std::unique_ptr<RowHandlerFactory> handlers;
    std::shared_ptr<SinkLink> link;
};

} // namespace module
