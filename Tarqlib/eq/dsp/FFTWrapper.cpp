// SPDX-License-Identifier: GPL-3.0-or-later
#include "FFTWrapper.h"

#include <fftw3.h>

#include <algorithm>
#include <new>

namespace tarq::eq
{

static_assert (FFTWrapper::defaultPlanningFlags == FFTW_MEASURE && FFTWrapper::estimatePlanningFlags == FFTW_ESTIMATE,
               "the header names FFTW's flags");
static_assert (sizeof (routing::SSE2Frame) == sizeof (fftw_complex), "a frame is one complex number");

namespace
{
    double* doublesOf (routing::SSE2Frame* frames) noexcept             { return &frames->right; }
    fftw_complex* complexOf (routing::SSE2Frame* frames) noexcept       { return reinterpret_cast<fftw_complex*> (frames); }

    bool isAligned (const routing::SSE2Frame* frames) noexcept
    {
        return fftw_alignment_of (const_cast<double*> (&frames->right)) == 0;
    }

    /** Destroys a plan under the planner lock. */
    struct PlanDeleter
    {
        void operator() (fftw_plan_s* plan) const
        {
            const juce::ScopedLock sl (FFTWrapper::getPlannerLock());
            fftw_destroy_plan (plan);
        }
    };

    using Plan = std::unique_ptr<fftw_plan_s, PlanDeleter>;

    /** The packed layout keeps Im bin k at N/2 + k; FFTW's halfcomplex order keeps it at N - k.
        Reversing elements N/2 + 1 .. N - 1 turns either into the other. */
    void reverseImaginaryParts (routing::SSE2Frame* f, int n) noexcept
    {
        std::reverse (f + n / 2 + 1, f + n);
    }

    //==============================================================================
    /** Both lanes as two real signals: stride 2 between the samples of one lane, the lanes one
        double apart. */
    class RealTransform : public FFTRealFixLenInterface
    {
    public:
        RealTransform (int length, unsigned flags)
            : n (length), planFlags (flags)
        {
            alignedForward = makeForward (flags);
            alignedInverse = makeInverse (flags);
        }

        void doFft (routing::SSE2Frame* f, const routing::SSE2Frame* x) noexcept override
        {
            jassert (f != x);
            auto* in = const_cast<routing::SSE2Frame*> (x);   // the forward plan preserves its input

            if (isAligned (f) && isAligned (x))
                fftw_execute_r2r (alignedForward.get(), doublesOf (in), doublesOf (f));
            else
                fftw_execute_r2r (getUnalignedForward(), doublesOf (in), doublesOf (f));

            reverseImaginaryParts (f, n);
        }

        void doIfft (const routing::SSE2Frame* f, routing::SSE2Frame* x) noexcept override
        {
            if (f != x)
                std::copy (f, f + n, x);

            reverseImaginaryParts (x, n);

            if (isAligned (x))
                fftw_execute_r2r (alignedInverse.get(), doublesOf (x), doublesOf (x));
            else
                fftw_execute_r2r (getUnalignedInverse(), doublesOf (x), doublesOf (x));
        }

        void rescale (routing::SSE2Frame* x) const noexcept override
        {
            const double scale = 1.0 / n;

            for (int i = 0; i < n; ++i)
            {
                x[i].right *= scale;
                x[i].left *= scale;
            }
        }

        int getLength() const noexcept override     { return n; }

    private:
        Plan makeForward (unsigned flags) const
        {
            FFTBuffer in (n), out (n);
            const fftw_r2r_kind kind = FFTW_R2HC;
            const juce::ScopedLock sl (FFTWrapper::getPlannerLock());
            return Plan (fftw_plan_many_r2r (1, &n, 2, doublesOf (in.getFrames()), nullptr, 2, 1,
                                             doublesOf (out.getFrames()), nullptr, 2, 1, &kind, flags));
        }

        Plan makeInverse (unsigned flags) const
        {
            FFTBuffer io (n);
            const fftw_r2r_kind kind = FFTW_HC2R;
            const juce::ScopedLock sl (FFTWrapper::getPlannerLock());
            return Plan (fftw_plan_many_r2r (1, &n, 2, doublesOf (io.getFrames()), nullptr, 2, 1,
                                             doublesOf (io.getFrames()), nullptr, 2, 1, &kind, flags));
        }

        // Arrays without FFTW's alignment need plans that use no SIMD loads; made on first use.
        fftw_plan getUnalignedForward()
        {
            const juce::ScopedLock sl (FFTWrapper::getPlannerLock());

            if (unalignedForward == nullptr)
                unalignedForward = makeForward (planFlags | FFTW_UNALIGNED);

            return unalignedForward.get();
        }

        fftw_plan getUnalignedInverse()
        {
            const juce::ScopedLock sl (FFTWrapper::getPlannerLock());

            if (unalignedInverse == nullptr)
                unalignedInverse = makeInverse (planFlags | FFTW_UNALIGNED);

            return unalignedInverse.get();
        }

        int n;
        unsigned planFlags;
        Plan alignedForward, alignedInverse, unalignedForward, unalignedInverse;
    };

    //==============================================================================
    class FFTWComplexTransform : public ComplexTransform
    {
    public:
        FFTWComplexTransform (int length, unsigned flags)
            : n (length)
        {
            FFTBuffer in (n), out (n);
            const juce::ScopedLock sl (FFTWrapper::getPlannerLock());
            forwardPlan = Plan (fftw_plan_dft_1d (n, complexOf (in.getFrames()), complexOf (out.getFrames()), FFTW_FORWARD, flags));
            inversePlan = Plan (fftw_plan_dft_1d (n, complexOf (in.getFrames()), complexOf (out.getFrames()), FFTW_BACKWARD, flags));
        }

        void forward (const FFTBuffer& in, FFTBuffer& out) const noexcept override
        {
            run (forwardPlan.get(), in, out);
        }

        void inverse (const FFTBuffer& in, FFTBuffer& out) const noexcept override
        {
            run (inversePlan.get(), in, out);
        }

        int getLength() const noexcept override     { return n; }

    private:
        void run (fftw_plan plan, const FFTBuffer& in, FFTBuffer& out) const noexcept
        {
            jassert (in.getSize() >= n && out.getSize() >= n && in.getFrames() != out.getFrames());
            // Out of place, the plan preserves its input.
            fftw_execute_dft (plan, complexOf (const_cast<routing::SSE2Frame*> (in.getFrames())), complexOf (out.getFrames()));
        }

        int n;
        Plan forwardPlan, inversePlan;
    };

    //==============================================================================
    /** The process-wide wrapper, deleted at shutdown. */
    struct SharedWrapper : public juce::DeletedAtShutdown
    {
        FFTWrapper wrapper;
    };

    SharedWrapper* sharedWrapper = nullptr;     // guarded by instanceLock()
    bool creatingInstance = false;              // guarded by instanceLock()

    /** A process-wide lock that is never destroyed, so that wrappers that go at exit can still
        take it. It lives in static storage rather than on the heap: a plug-in module that is
        unloaded takes it along instead of leaving an allocation nobody can reach. */
    template <int which>
    juce::CriticalSection& undestroyedLock()
    {
        alignas (juce::CriticalSection) static unsigned char storage[sizeof (juce::CriticalSection)];
        static auto* lock = new (storage) juce::CriticalSection();
        return *lock;
    }

    juce::CriticalSection& instanceLock()   { return undestroyedLock<0>(); }
}

//==============================================================================
struct FFTWrapper::Entry
{
    std::unique_ptr<RealTransform> real;
    std::unique_ptr<FFTWComplexTransform> complex;
};

FFTWrapper::FFTWrapper (unsigned flags, double timeLimitSeconds)
    : planningFlags (flags), planningTimeLimit (timeLimitSeconds)
{
}

FFTWrapper::~FFTWrapper()
{
    {
        const juce::ScopedLock sl (instanceLock());

        if (sharedWrapper != nullptr && &sharedWrapper->wrapper == this)
            sharedWrapper = nullptr;
    }

    // The plans go under the planner lock, from the last order to the first.
    for (auto e = entries.rbegin(); e != entries.rend(); ++e)
        e->reset();
}

FFTWrapper* FFTWrapper::getInstance()
{
    // The lock is re-entrant: a call from inside the constructor gets here and sees the flag.
    const juce::ScopedLock sl (instanceLock());

    if (sharedWrapper == nullptr && ! creatingInstance)
    {
        creatingInstance = true;
        sharedWrapper = new SharedWrapper();
        creatingInstance = false;
    }

    return sharedWrapper != nullptr ? &sharedWrapper->wrapper : nullptr;
}

juce::CriticalSection& FFTWrapper::getPlannerLock()
{
    return undestroyedLock<1>();
}

int FFTWrapper::clampOrder (int order) noexcept
{
    return std::clamp (order, minOrder, maxOrder);
}

FFTWrapper::Entry& FFTWrapper::getEntry (int order)
{
    auto& slot = entries[(size_t) (clampOrder (order) - 1)];

    if (slot == nullptr)
        slot = std::make_unique<Entry>();

    return *slot;
}

FFTRealFixLenInterface& FFTWrapper::getTransform (int order)
{
    const juce::ScopedLock sl (getPlannerLock());
    auto& entry = getEntry (order);

    fftw_set_timelimit (planningTimeLimit.load());      // the planner's own setting, under its lock

    if (entry.real == nullptr)
        entry.real = std::make_unique<RealTransform> (1 << clampOrder (order), planningFlags.load());

    return *entry.real;
}

const ComplexTransform& FFTWrapper::getComplexTransform (int order)
{
    const juce::ScopedLock sl (getPlannerLock());
    auto& entry = getEntry (order);

    fftw_set_timelimit (planningTimeLimit.load());

    if (entry.complex == nullptr)
        entry.complex = std::make_unique<FFTWComplexTransform> (1 << clampOrder (order), planningFlags.load());

    return *entry.complex;
}

void FFTWrapper::doFft (int order, routing::SSE2Frame* f, const routing::SSE2Frame* x)
{
    getTransform (order).doFft (f, x);
}

void FFTWrapper::doIfft (int order, const routing::SSE2Frame* f, routing::SSE2Frame* x)
{
    getTransform (order).doIfft (f, x);
}

void FFTWrapper::rescale (int order, routing::SSE2Frame* x)
{
    getTransform (order).rescale (x);
}

bool FFTWrapper::hasPlansFor (int order) const
{
    const juce::ScopedLock sl (getPlannerLock());
    const auto& slot = entries[(size_t) (clampOrder (order) - 1)];
    return slot != nullptr && (slot->real != nullptr || slot->complex != nullptr);
}

int FFTWrapper::getNumPlannedOrders() const
{
    int count = 0;

    for (int order = minOrder; order <= maxOrder; ++order)
        count += hasPlansFor (order) ? 1 : 0;

    return count;
}

} // namespace tarq::eq
