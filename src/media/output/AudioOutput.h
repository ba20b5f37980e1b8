#pragma once
// Where the mix goes: something that calls Mixer::render at its own pace once started.

namespace media {

class Mixer;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // The rate render() will be called for, fixed once the output is open.
    virtual int sampleRate() const = 0;
    // Begins calling mixer.render(); the mixer must outlive stop(). False when it cannot (no thread to
    // be had): the output then stays silent. Worker thread.
    virtual bool start(Mixer& mixer) = 0;
    // Returns once no render() call is running or will run again. Worker thread.
    virtual void stop() = 0;
    // Whether the started output has stopped for good: its device went away (a sound server restarted,
    // a headset was unplugged) or it no longer pulls the mix. The engine then makes another. Worker thread.
    virtual bool lost() { return false; }
};

}  // namespace media
