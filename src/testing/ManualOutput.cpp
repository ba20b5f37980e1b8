#include "testing/ManualOutput.h"

#include <memory>

namespace media::testing {

OutputMaker manualOutput()
{
    OutputMaker maker;
    maker.make = [](int sampleRate) -> std::unique_ptr<AudioOutput> {
        return std::make_unique<ManualOutput>(sampleRate);
    };
    maker.name = "manual";
    maker.closesWhenSilent = false;
    return maker;
}

}  // namespace media::testing
