#pragma once

#include "BenchEngine.h"

// The engine as libbench.so exports it: each test id calls its export.
class RealBenchEngine : public BenchEngine {
public:
    long Call(BenchTest test, const std::string& dataDir) override;
};
