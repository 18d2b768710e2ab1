#pragma once

#include "mappings/modules/InternalMappingSourceProvider.h"
#include "patch/operators/Operator.h"
#include "values/attributes/AttributeRelay.h"

#include <memory>

namespace controller
{
class InternalMappingSources;
class InternalSourceEvents;
} // namespace controller

namespace operators
{

/**
    "numeric source" (229), "boolean source" (221) and "trigger source" (228):
    a value at "value" becomes an event of every mapping whose source is this
    module (a number clamped to 0..1, a truth, a trigger), and the mappings act
    within the same dispatch. The module offers itself as a source through
    its provider, listed in the internal mapping sources while the module is
    in the patch. Audio thread for the receive; message thread otherwise.
*/
class InternalMapperOperator final : public Operator
{
public:
    enum class Kind
    {
        numeric = 0,
        boolean = 1,
        trigger = 2
    };

    /** Either service may be null: the provider is then not listed, or nothing is posted. */
    InternalMapperOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common, Kind kind,
                           controller::InternalMappingSources* sources, controller::InternalSourceEvents* events);
    ~InternalMapperOperator() override;

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    controller::SourceProvider* getSourceProvider() override;
    void release() override;

    class SourceProviderImpl;

private:
    const Kind kind;
    controller::InternalMappingSources* sources;
    controller::InternalSourceEvents* events;
    std::unique_ptr<SourceProviderImpl> provider;
    bool listed = false;
};

/**
    The source provider of an internal mapper: owner id "module-" and the
    module's id, named after the module; broadcasts when the module is
    renamed. Its sources know the module by id and by the name it had last,
    so that a mapping that outlives the module still shows it.
*/
class InternalMapperOperator::SourceProviderImpl final : public controller::InternalMappingSourceProvider,
                                                         public AttributeRelay::Listener
{
public:
    SourceProviderImpl(Operator& op, Kind kind);

    int getModuleId() const override;
    juce::String getModuleName() const override;
    std::unique_ptr<controller::Source> createSource(const controller::Tag& tag) override;
    void attributeChanged(PersistableAttribute& changed) override;

    class InternalSource;

private:
    Operator& op;
    const Kind kind;
    std::shared_ptr<juce::String> name;
    AttributeRelay relay{*this};
};

} // namespace operators
