// SPDX-License-Identifier: GPL-3.0-or-later
#include "FFTWrapper.h"

#include "Tarqlib/core/ProductInfo.h"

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

    std::atomic<int> plansOnMessageThread { 0 };

    /** Counts a plan that is about to be made; the caller holds the planner lock. */
    void notePlan() noexcept
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            ++plansOnMessageThread;
    }

    bool wisdomRead = false;    // guarded by the planner lock

    /** Reads the kept wisdom once per process, before the first plan; the caller holds the
        planner lock. A file that is missing or not FFTW's is left alone. */
    bool importWisdomFile()
    {
        const auto file = FFTWrapper::getWisdomFile();
        return file.existsAsFile() && fftw_import_wisdom_from_filename (file.getFullPathName().toRawUTF8()) != 0;
    }

    void readWisdomOnce()
    {
        if (wisdomRead)
            return;

        wisdomRead = true;
        importWisdomFile();
    }

    /** Writes all the process's wisdom, through a temporary file that replaces the old one only
        when it was written whole. Takes the planner lock for the export only. */
    void writeWisdom()
    {
        juce::String text;

        {
            const juce::ScopedLock sl (FFTWrapper::getPlannerLock());

            if (auto* exported = fftw_export_wisdom_to_string())
            {
                text = juce::String::fromUTF8 (exported);
                fftw_free (exported);
            }
        }

        const auto file = FFTWrapper::getWisdomFile();

        if (text.isEmpty() || ! file.getParentDirectory().createDirectory())
            return;

        const juce::TemporaryFile temporary (file);

        if (temporary.getFile().replaceWithText (text, false, false, "\n"))
            temporary.overwriteTargetFileWithTemporary();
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
            readWisdomOnce();
            notePlan();
            return Plan (fftw_plan_many_r2r (1, &n, 2, doublesOf (in.getFrames()), nullptr, 2, 1,
                                             doublesOf (out.getFrames()), nullptr, 2, 1, &kind, flags));
        }

        Plan makeInverse (unsigned flags) const
        {
            FFTBuffer io (n);
            const fftw_r2r_kind kind = FFTW_HC2R;
            const juce::ScopedLock sl (FFTWrapper::getPlannerLock());
            readWisdomOnce();
            notePlan();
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
            readWisdomOnce();
            notePlan();
            notePlan();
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

    /** A process-wide lock that is never destroyed, so wrappers that go at exit can still take
        it. It lives in static storage, not on the heap: a plug-in module that is unloaded leaves
        no allocation behind. One lock per tag. */
    template <int tag>
    juce::CriticalSection& lockThatOutlivesExit()
    {
        alignas (juce::CriticalSection) static unsigned char storage[sizeof (juce::CriticalSection)];
        static auto* lock = new (storage) juce::CriticalSection();
        return *lock;
    }

    juce::CriticalSection& instanceLock()
    {
        return lockThatOutlivesExit<0>();
    }
}

//==============================================================================
/** The plans of one order. Each is made once, under the planner lock, and published through its
    pointer, which readers load without the lock; it stays until the wrapper goes. */
struct FFTWrapper::Entry
{
    std::unique_ptr<RealTransform> real;
    std::unique_ptr<FFTWComplexTransform> complex, estimatedComplex;
    std::atomic<RealTransform*> publishedReal { nullptr };
    std::atomic<FFTWComplexTransform*> publishedComplex { nullptr }, publishedEstimate { nullptr };
};

namespace
{
    /** Makes a transform into its slot unless one is there, under the planner lock, and
        publishes it; answers whether FFTW measured for it (then the wisdom has grown). */
    template <class Transform>
    bool planInto (std::unique_ptr<Transform>& slot, std::atomic<Transform*>& published, int order,
                   unsigned flags, double timeLimitSeconds)
    {
        const juce::ScopedLock sl (FFTWrapper::getPlannerLock());

        if (slot != nullptr)
            return false;

        fftw_set_timelimit (timeLimitSeconds);      // the planner's own setting, under its lock
        slot = std::make_unique<Transform> (1 << order, flags);
        published.store (slot.get(), std::memory_order_release);
        return (flags & FFTWrapper::estimatePlanningFlags) == 0;
    }
}

/** The planning thread: it makes the plans that were asked for, lowest order first, estimated
    complex transforms before measured ones, and writes the wisdom after measured ones. */
class FFTWrapper::Planner : public juce::Thread
{
public:
    explicit Planner (FFTWrapper& w) : juce::Thread ("fftplanner"), wrapper (w) {}

    ~Planner() override
    {
        signalThreadShouldExit();
        wake.signal();
        waitForThreadToExit (-1);
    }

    void wakeUp()   { wake.signal(); }

    void run() override
    {
        while (! threadShouldExit())
        {
            while (wrapper.planningHeld.load() && ! threadShouldExit())
                juce::Thread::sleep (2);

            bool measured = false;
            busy.store (true);

            while (! threadShouldExit() && ! wrapper.planningHeld.load()
                   && (wrapper.wantedReal.load() != 0 || wrapper.wantedComplex.load() != 0))
                wrapper.planRequested (measured);

            if (measured)
                writeWisdom();

            busy.store (false);

            if (wrapper.wantedReal.load() == 0 && wrapper.wantedComplex.load() == 0)
                wake.wait (-1);
        }
    }

    std::atomic<bool> busy { false };

private:
    FFTWrapper& wrapper;
    juce::WaitableEvent wake;
};

//==============================================================================
FFTWrapper::FFTWrapper (unsigned flags, double timeLimitSeconds)
    : planningFlags (flags), planningTimeLimit (timeLimitSeconds)
{
    for (auto& e : entries)
        e = std::make_unique<Entry>();
}

FFTWrapper::~FFTWrapper()
{
    {
        const juce::ScopedLock sl (instanceLock());

        if (sharedWrapper != nullptr && &sharedWrapper->wrapper == this)
            sharedWrapper = nullptr;
    }

    // The planning thread finishes the plan it makes (it cannot be interrupted) and goes.
    planningHeld.store (false);
    planner.reset();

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
    return lockThatOutlivesExit<1>();
}

juce::File FFTWrapper::getWisdomFile()
{
    return core::ProductInfo::getUserCacheFolder().getChildFile ("fftw-wisdom");
}

bool FFTWrapper::readWisdom()
{
    const juce::ScopedLock sl (getPlannerLock());
    wisdomRead = true;
    return importWisdomFile();
}

int FFTWrapper::getPlansMadeOnMessageThread() noexcept
{
    return plansOnMessageThread.load();
}

int FFTWrapper::clampOrder (int order) noexcept
{
    return std::clamp (order, minOrder, maxOrder);
}

FFTWrapper::Entry& FFTWrapper::getEntry (int order) const noexcept
{
    return *entries[(size_t) (clampOrder (order) - 1)];
}

FFTRealFixLenInterface& FFTWrapper::getTransform (int order)
{
    auto& entry = getEntry (order);

    if (entry.publishedReal.load (std::memory_order_acquire) == nullptr
        && planInto (entry.real, entry.publishedReal, clampOrder (order), planningFlags.load(), planningTimeLimit.load()))
        writeWisdom();

    return *entry.publishedReal.load (std::memory_order_acquire);
}

const ComplexTransform& FFTWrapper::getComplexTransform (int order)
{
    auto& entry = getEntry (order);

    if (entry.publishedComplex.load (std::memory_order_acquire) == nullptr
        && planInto (entry.complex, entry.publishedComplex, clampOrder (order), planningFlags.load(), planningTimeLimit.load()))
        writeWisdom();

    return *entry.publishedComplex.load (std::memory_order_acquire);
}

const ComplexTransform& FFTWrapper::getEstimatedComplexTransform (int order)
{
    auto& entry = getEntry (order);

    if (auto* made = entry.publishedComplex.load (std::memory_order_acquire))
        return *made;

    planInto (entry.estimatedComplex, entry.publishedEstimate, clampOrder (order), estimatePlanningFlags, planningTimeLimit.load());
    return *entry.publishedEstimate.load (std::memory_order_acquire);
}

FFTRealFixLenInterface* FFTWrapper::findTransform (int order) const noexcept
{
    return getEntry (order).publishedReal.load (std::memory_order_acquire);
}

const ComplexTransform* FFTWrapper::findComplexTransform (int order) const noexcept
{
    return getEntry (order).publishedComplex.load (std::memory_order_acquire);
}

const ComplexTransform* FFTWrapper::findEstimatedComplexTransform (int order) const noexcept
{
    return getEntry (order).publishedEstimate.load (std::memory_order_acquire);
}

FFTRealFixLenInterface* FFTWrapper::findOrRequestTransform (int order)
{
    if (auto* made = findTransform (order))
        return made;

    if (isPlanningAtOnce())
        return &getTransform (order);

    request (order, false);
    return nullptr;
}

const ComplexTransform* FFTWrapper::findOrRequestComplexTransform (int order)
{
    if (auto* made = findComplexTransform (order))
        return made;

    if (isPlanningAtOnce())
        return &getComplexTransform (order);

    request (order, true);
    return findEstimatedComplexTransform (order);
}

void FFTWrapper::request (int order, bool complex)
{
    const auto bit = 1u << (clampOrder (order) - 1);
    (complex ? wantedComplex : wantedReal).fetch_or (bit);

    if (planner == nullptr)
    {
        planner = std::make_unique<Planner> (*this);
        planner->startThread (juce::Thread::Priority::normal);
    }

    planner->wakeUp();
}

void FFTWrapper::planRequested (bool& didMeasure)
{
    // Estimated complex transforms first (filters that have none wait for them), then the
    // measured ones, complex before real, lowest order first.
    const auto complexWanted = wantedComplex.load();
    const auto realWanted = wantedReal.load();
    const auto lowest = [] (unsigned bits) { int k = 0; while ((bits & (1u << k)) == 0) ++k; return k + 1; };

    for (int order = minOrder; order <= maxOrder; ++order)
    {
        auto& entry = getEntry (order);

        if ((complexWanted & (1u << (order - 1))) != 0 && entry.publishedEstimate.load() == nullptr
            && entry.publishedComplex.load() == nullptr)
        {
            planInto (entry.estimatedComplex, entry.publishedEstimate, order, estimatePlanningFlags, planningTimeLimit.load());
            return;
        }
    }

    const bool complex = complexWanted != 0;
    const int order = lowest (complex ? complexWanted : realWanted);
    auto& entry = getEntry (order);
    const auto flags = planningFlags.load();
    const auto limit = planningTimeLimit.load();

    if (complex ? planInto (entry.complex, entry.publishedComplex, order, flags, limit)
                : planInto (entry.real, entry.publishedReal, order, flags, limit))
        didMeasure = true;

    (complex ? wantedComplex : wantedReal).fetch_and (~(1u << (order - 1)));
}

bool FFTWrapper::isPlanning() const noexcept
{
    return wantedReal.load() != 0 || wantedComplex.load() != 0 || (planner != nullptr && planner->busy.load());
}

void FFTWrapper::holdPlanningForTesting (bool shouldHold)
{
    planningHeld.store (shouldHold);

    if (! shouldHold && planner != nullptr)
        planner->wakeUp();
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

bool FFTWrapper::hasPlansFor (int order) const noexcept
{
    const auto& e = getEntry (order);
    return e.publishedReal.load() != nullptr || e.publishedComplex.load() != nullptr || e.publishedEstimate.load() != nullptr;
}

int FFTWrapper::getNumPlannedOrders() const noexcept
{
    int count = 0;

    for (int order = minOrder; order <= maxOrder; ++order)
        count += hasPlansFor (order) ? 1 : 0;

    return count;
}

} // namespace tarq::eq
