#pragma once
// Where the player's engines come from: one CDXGraph per camera, made anew for
// every capture. The session, the capture player and the engines opened ahead
// share one factory, so that a test can count or replace what they make.
#include <functional>
#include <memory>

class CDXGraph;

using EngineFactory = std::function<std::unique_ptr<CDXGraph>()>;

// A plain engine; a factory that is empty stands for it.
std::unique_ptr<CDXGraph> MakePlainEngine();
