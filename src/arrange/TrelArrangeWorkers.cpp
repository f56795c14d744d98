/*
 * Keeps one engine maker for the whole process; createEngine calls it anew for each engine asked
 * for.
 */
#include "arrange/TrelArrangeWorkers.h"

namespace {
TrelArrangeFactory::EngineMaker &engineMaker()
{
    static TrelArrangeFactory::EngineMaker maker;
    return maker;
}
} // namespace

void TrelArrangeFactory::setEngineMaker(EngineMaker maker)
{
    engineMaker() = std::move(maker);
}

TrelDentalArrangeEngine *TrelArrangeFactory::createEngine()
{
    return engineMaker() ? engineMaker()() : nullptr;
}
