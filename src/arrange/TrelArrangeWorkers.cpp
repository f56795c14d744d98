#include "arrange/TrelArrangeWorkers.h"

namespace {
TrelArrangeFactory::WorkerMaker &workerMaker()
{
    static TrelArrangeFactory::WorkerMaker maker;
    return maker;
}

TrelArrangeFactory::EngineMaker &engineMaker()
{
    static TrelArrangeFactory::EngineMaker maker;
    return maker;
}
} // namespace

void TrelArrangeFactory::setWorkerMaker(WorkerMaker maker)
{
    workerMaker() = std::move(maker);
}

void TrelArrangeFactory::setEngineMaker(EngineMaker maker)
{
    engineMaker() = std::move(maker);
}

TrelModelArrangeWorker *TrelArrangeFactory::createWorker()
{
    return workerMaker() ? workerMaker()() : nullptr;
}

TrelDentalArrangeEngine *TrelArrangeFactory::createEngine()
{
    return engineMaker() ? engineMaker()() : nullptr;
}
