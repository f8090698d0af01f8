#pragma once

#include <QSharedPointer>

#include <memory>

namespace core::audio::effects {

// A voice effect on interleaved stereo float frames at 44100 frames per second. dst may equal src; the effect keeps
// whatever history it needs from one block to the next.
class Effect
{
public:
    virtual ~Effect() = default;
    virtual void process(float* dst, float const* src, unsigned int frames) = 0;
};

// An ordered chain of effects: the first reads the input, every further one works on the output in place.
class Group
{
public:
    Group();
    explicit Group(QSharedPointer<Effect> e1);
    Group(QSharedPointer<Effect> e1, QSharedPointer<Effect> e2);
    Group(QSharedPointer<Effect> e1, QSharedPointer<Effect> e2, QSharedPointer<Effect> e3);
    Group(QSharedPointer<Effect> e1, QSharedPointer<Effect> e2, QSharedPointer<Effect> e3, QSharedPointer<Effect> e4);
    ~Group();

    Group(Group const&) = delete;
    Group& operator=(Group const&) = delete;

    // An empty chain copies the two channels.
    void process(float* dst, float const* src, unsigned int frames);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::audio::effects
